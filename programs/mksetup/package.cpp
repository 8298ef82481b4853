// Builds a whole package in memory: setup data and slices, or one single file.
#include "programs/mksetup/package.h"

#include "common/exception.h"
#include "programs/mksetup/slices.h"

namespace mksetup {

namespace {

// Compresses every file, fills in its entry's sizes and Adler-32, and returns the streams.
std::vector<std::string> MakeStreams(const TPackage& package, TBlockMode mode,
                                     TSetupContents& data) {
  if (package.FileContents.size() != package.Data.Files.size())
    throw Exception("the package has " + std::to_string(package.Data.Files.size()) +
                    " file entries but " + std::to_string(package.FileContents.size()) +
                    " file contents");
  std::vector<std::string> streams;
  streams.reserve(package.FileContents.size());
  for (size_t i = 0; i < package.FileContents.size(); ++i) {
    TFileStream stream = MakeFileStream(package.FileContents[i], mode);
    TFileItem& item = data.Files[i];
    item.UncompressedSize = static_cast<std::int32_t>(stream.UncompressedSize);
    item.CompressedSize = static_cast<std::int32_t>(stream.CompressedSize);
    item.Adler = stream.Adler;
    streams.push_back(std::move(stream.Bytes));
  }
  return streams;
}

}  // namespace

void TPackage::AddFile(const TFileItem& item, const std::string& contents) {
  Data.Files.push_back(item);
  FileContents.push_back(contents);
}

TBuiltPackage BuildPackage(const TPackage& package, const TBuildOptions& options) {
  TBuiltPackage built;
  built.Data = package.Data;
  std::vector<std::string> streams = MakeStreams(package, options.Mode, built.Data);
  TSliceSet slices = LayoutSlices(streams, options.SliceSize);
  built.Data.FileData = std::move(slices.Places);
  built.Slices = std::move(slices.Slices);
  built.SetupData = EncodeSetupData(built.Data, options.Mode);
  return built;
}

TSingleFile BuildSingleFile(const TPackage& package, const std::string& prefix, TBlockMode mode) {
  TSingleFile single;
  single.Data = package.Data;
  std::vector<std::string> streams = MakeStreams(package, mode, single.Data);
  TDataArea area = LayoutDataArea(streams);
  single.Data.FileData = std::move(area.Places);
  std::string setupData = EncodeSetupData(single.Data, mode);
  if (prefix.size() + setupData.size() + area.Bytes.size() > 0x7FFFFFFFu)
    throw Exception("the single setup file would exceed 2 GB");
  single.SetupDataOffset = static_cast<std::uint32_t>(prefix.size());
  single.FileDataOffset = static_cast<std::uint32_t>(prefix.size() + setupData.size());
  single.Bytes.reserve(single.FileDataOffset + area.Bytes.size());
  single.Bytes = prefix;
  single.Bytes += setupData;
  single.Bytes += area.Bytes;
  return single;
}

}  // namespace mksetup
