// Reads the header and the entry lists of a JSON package description into records.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "setup/struct.h"
#include "tools/mksetup/fieldjson.h"
#include "tools/mksetup/jsonvalues.h"
#include "tools/mksetup/package.h"

namespace mksetup {

struct TEntryContext {
  std::string BaseDir;        // relative "source" paths start here
  win::FILETIME DefaultTime;  // time stamp of files made from inline text or bytes
};

void ReadHeader(const TNode& node, TSetupDataHeader& header);

// Reads the lists "dirs", "files", ... of the description's top level into the package.
void ReadEntries(const TNode& top, const TEntryContext& context, TPackage& package);

}  // namespace mksetup
