// Reads the header and the entry lists of a JSON package description into records.
#pragma once

#include <string>

#include "platform/base/wintypes.h"
#include "programs/mksetup/jsonvalues.h"
#include "programs/mksetup/package.h"
#include "setup/struct.h"

namespace mksetup {

struct TEntryContext {
  std::string BaseDir;        // relative "source" paths start here
  win::FILETIME DefaultTime;  // time stamp of files made from inline text or bytes
};

// The version range entries and the header get when they name none: Windows 95 and
// Windows NT 3.51 or later.
constexpr std::uint32_t kDefaultMinVersion = 0x03330400;
// The background colour when the header names none: blue.
constexpr std::uint32_t kDefaultBackColor = 0x00FF0000;

void ReadHeader(const TNode& node, TSetupDataHeader& header);

// Reads the lists "dirs", "files", ... of the description's top level into the package.
void ReadEntries(const TNode& top, const TEntryContext& context, TPackage& package);

}  // namespace mksetup
