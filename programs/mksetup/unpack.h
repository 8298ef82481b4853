// Reads a file's compressed stream back out of a package (across slice files, or from a single
// file's data area) and unpacks it, checking its size and Adler-32.
#pragma once

#include <cstdint>
#include <string>

#include "setup/struct.h"

namespace mksetup {

// Where a package's file data lies.
struct TFileDataSource {
  std::string SetupFile;            // SETUP.0, or the single file
  std::int64_t FileDataOffset = 0;  // single file: where the data area lies; 0 = slice files
};

// The contents of one file of the package. Slice files are looked for beside the setup data
// file and in sibling DISKn folders. Raises Exception with the reason when a slice is missing
// or damaged, or the stream does not unpack to the entry's size and Adler-32.
std::string UnpackFile(const TFileDataSource& source, const TFileItem& file,
                       const TFileDataItem& place);

}  // namespace mksetup
