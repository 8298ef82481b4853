// Prints what a package holds: the header, the texts and every entry as the setup program
// reads them, and whether each file's compressed stream unpacks to its contents.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "setup/struct.h"
#include "setup/versionrange.h"

namespace mksetup {

struct TDumpOptions {
  std::int64_t SetupDataOffset = 0;       // where the setup data ID lies in the file
  std::int64_t FileDataOffset = 0;        // single file: where the data area lies; 0 = slice files
  TRunningWindows Windows{true, 0x0400};  // whose entries are listed (Windows NT 4.0)
  bool CheckFiles = true;                 // unpack every file stream and check it
};

// Prints the package in UTF-8. Returns false when a file stream is missing or damaged (it
// says which); raises the readers' exceptions when the setup data itself cannot be read.
bool DumpPackage(const std::string& setupFile, const TDumpOptions& options, std::ostream& out);

}  // namespace mksetup
