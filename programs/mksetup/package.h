// Builds a package: the setup data file with its file contents packed into data slice files,
// or everything in one file for single-file mode; in memory, or (output.h) into files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/mksetup/filesource.h"
#include "programs/mksetup/setupdata.h"
#include "programs/mksetup/slicewriter.h"

namespace mksetup {

// A package to build. Data.Files[i] is installed from FileContents[i]; the build fills in
// each file entry's UncompressedSize, CompressedSize and Adler and the whole FileData list,
// so those need not be set here.
struct TPackage {
  TSetupContents Data;
  std::vector<TFileSource> FileContents;

  // Appends a file entry with its contents.
  void AddFile(const TFileItem& item, const std::string& contents);
  // Appends a file entry whose contents a host file holds; it is read when the package is built.
  void AddHostFile(const TFileItem& item, const std::string& path);
};

struct TBuildOptions {
  TBlockMode Mode = TBlockMode::Deflated;  // blocks of the setup data and the file streams
  std::uint32_t SliceSize = 0;             // maximum bytes per slice file; 0 = one slice
  unsigned Threads = 0;  // threads compressing files, 0: DefaultCompressThreads(); the
                         // bytes written are the same for any number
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

// Bytes written one after the other: memory, or a file.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(const char* bytes, std::size_t count) = 0;
};

// The steps that the builds in memory and the writer to the output folder share. Both
// compress the files (temporary files in spillDir, "" for TMPDIR) and fill in data's file
// sizes, Adler-32s and FileData list; the setup data is encoded afterwards.
// PackSlices writes the streams into slices through target.
void PackSlices(const TPackage& package, const TBuildOptions& options, const std::string& spillDir,
                TSliceTarget& target, TSetupContents& data);
// PackDataArea writes them back to back, the data area of a single file.
void PackDataArea(const TPackage& package, TBlockMode mode, unsigned threads,
                  const std::string& spillDir, TByteSink& area, TSetupContents& data);
// The single file's bytes before its data area, and the two offsets; raises Exception when
// the file would exceed 2 GB.
std::string SingleFileHead(const std::string& prefix, const std::string& setupData,
                           std::uint64_t areaSize, std::uint32_t& setupDataOffset,
                           std::uint32_t& fileDataOffset);

}  // namespace mksetup
