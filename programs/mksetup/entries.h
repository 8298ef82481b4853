// Reads the header and the entry lists of a JSON package description into records.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "programs/mksetup/jsonvalues.h"
#include "programs/mksetup/package.h"
#include "setup/struct.h"
#include "programs/mksetup/fieldjson.h"

namespace mksetup {

struct TEntryContext {
  std::string BaseDir;                        // relative "source" paths start here
  win::FILETIME DefaultTime;                  // time stamp of files made from inline text or bytes
  std::vector<std::string>* Notes = nullptr;  // what was assumed (a text file read as GBK)
};

void ReadHeader(const TNode& node, TSetupDataHeader& header);

// Reads the lists "dirs", "files", ... of the description's top level into the package.
void ReadEntries(const TNode& top, const TEntryContext& context, TPackage& package);

}  // namespace mksetup
