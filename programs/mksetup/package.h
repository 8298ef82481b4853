// Builds a whole package in memory: the setup data file with its file contents packed into
// data slice files, or everything in one file for single-file mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/mksetup/setupdata.h"

namespace mksetup {

// A package to build. Data.Files[i] is installed from FileContents[i]; the build fills in
// each file entry's UncompressedSize, CompressedSize and Adler and the whole FileData list,
// so those need not be set here.
struct TPackage {
  TSetupContents Data;
  std::vector<std::string> FileContents;

  // Appends a file entry with its contents.
  void AddFile(const TFileItem& item, const std::string& contents);
};

struct TBuildOptions {
  TBlockMode Mode = TBlockMode::Deflated;  // blocks of the setup data and the file streams
  std::uint32_t SliceSize = 0;             // maximum bytes per slice file; 0 = one slice
};

struct TBuiltPackage {
  TSetupContents Data;              // what the setup data holds, sizes and places filled in
  std::string SetupData;            // SETUP.0
  std::vector<std::string> Slices;  // SETUP.1, SETUP.2, ...
};

// Raises Exception when FileContents and Data.Files differ in length, or a size limit of
// the format is exceeded.
TBuiltPackage BuildPackage(const TPackage& package, const TBuildOptions& options);

struct TSingleFile {
  TSetupContents Data;
  std::string Bytes;                  // prefix, setup data, data area
  std::uint32_t SetupDataOffset = 0;  // where the setup data ID lies
  std::uint32_t FileDataOffset = 0;   // where the data area begins (never 0)
};

// One file holding the prefix (any bytes, for example a program image), then the setup data,
// then the data area with the file streams back to back (no slice header).
TSingleFile BuildSingleFile(const TPackage& package, const std::string& prefix, TBlockMode mode);

}  // namespace mksetup
