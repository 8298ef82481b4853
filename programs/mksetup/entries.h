// Reads the header and the entry lists of a JSON package description into records.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "programs/mksetup/fieldjson.h"
#include "programs/mksetup/jsonvalues.h"
#include "programs/mksetup/package.h"
#include "programs/mksetup/sources.h"
#include "setup/struct.h"

namespace mksetup {

void ReadHeader(const TNode& node, TSetupDataHeader& header);

// Reads the lists "dirs", "files", ... of the description's top level into the package.
void ReadEntries(const TNode& top, const TEntryContext& context, TPackage& package);

}  // namespace mksetup
