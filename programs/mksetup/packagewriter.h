// Writes a package straight into its output folder: every file streams from its source
// through the compressor into the slice files, so memory stays flat in the package's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/mksetup/description.h"

namespace mksetup {

struct TWrittenFile {
  std::string RelPath;  // below the output folder, "/"-separated
  std::uint64_t Size = 0;
  std::string LinkTarget;  // set for SETUP.EXE, a symbolic link
};

struct TWrittenPackage {
  std::vector<TWrittenFile> Files;  // the setup data file (or the single file) first
  std::size_t SliceCount = 0;
  std::uint32_t SetupDataOffset = 0;  // single-file mode: where the setup data lies
  std::uint32_t FileDataOffset = 0;   // and where the data area begins
};

// Builds the package as the options say (layout, single file, SETUP.EXE) into outDir, all
// files or none, as WriteOutput does. Raises Exception with the reason.
TWrittenPackage WriteDescribedPackage(const std::string& outDir, const TPackage& package,
                                      const TOutputOptions& options);

}  // namespace mksetup
