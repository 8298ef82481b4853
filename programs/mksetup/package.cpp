// Builds a package: compresses the files in order into slices or a data area, then encodes
// the setup data that records where they went.
#include "programs/mksetup/package.h"

#include "common/exception.h"
#include "programs/mksetup/filecompress.h"
#include "programs/mksetup/slices.h"

namespace mksetup {

namespace {

// Compresses the contents of a package and notes in the setup contents where each stream went.
// PackSlices and PackDataArea do the packing, for slices and for one continuous area; both fill in
// sizes, checksums and the FileData list. The setup data records these results, so it can be
// encoded only after packing. BuildPackage and BuildSingleFile run the steps in that order in
// memory, on a copy of the package's data.
constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;  // offsets are signed 32-bit

void CheckFileCount(const TPackage& package) {
  if (package.FileContents.size() != package.Data.Files.size())
    throw Exception("the package has " + std::to_string(package.Data.Files.size()) +
                    " file entries but " + std::to_string(package.FileContents.size()) +
                    " file contents");
}

void RecordStream(const TCompressedFile& stream, TFileItem& item) {
  item.UncompressedSize = static_cast<std::int32_t>(stream.UncompressedSize);
  item.CompressedSize = static_cast<std::int32_t>(stream.CompressedSize);
  item.Adler = stream.Adler;
}

TCompressOptions CompressOptions(unsigned threads, const std::string& spillDir) {
  TCompressOptions options;
  options.Threads = threads;
  options.SpillDir = spillDir;
  return options;
}

}  // namespace

// Expects data to begin as a copy of package.Data: the count check looks at package, while the
// callback indexes data.Files. FileData is appended to rather than indexed, so its entries match
// Files only because the streams are handled in file order.
void PackSlices(const TPackage& package, const TBuildOptions& options, const std::string& spillDir,
                TSliceTarget& target, TSetupContents& data) {
  CheckFileCount(package);
  TSliceWriter writer(options.SliceSize, target);
  data.FileData.clear();
  CompressInOrder(package.FileContents, options.Mode, CompressOptions(options.Threads, spillDir),
                  [&](std::size_t i, TCompressedFile& stream) {
                    RecordStream(stream, data.Files[i]);
                    TFileDataItem place = writer.BeginStream(stream.Stream.Size());
                    stream.Stream.ForEachPiece(
                        [&](const char* bytes, std::size_t n) { writer.Write(bytes, n); });
                    // Known only once the stream is written, since a long stream can run on into
                    // later slices.
                    place.LastSlice = writer.CurrentSlice();
                    data.FileData.push_back(place);
                  });
  writer.Finish();
}

void PackDataArea(const TPackage& package, TBlockMode mode, unsigned threads,
                  const std::string& spillDir, TByteSink& area, TSetupContents& data) {
  CheckFileCount(package);
  data.FileData.clear();
  std::uint64_t size = 0;
  CompressInOrder(
      package.FileContents, mode, CompressOptions(threads, spillDir),
      [&](std::size_t i, TCompressedFile& stream) {
        RecordStream(stream, data.Files[i]);
        // Checked before the offset is narrowed and before anything is written. The sum is 64-bit
        // and cannot wrap here: at size 0x7FFFFFF0 a stream of 15 bytes just fits, one of 16
        // raises.
        if (size + stream.Stream.Size() > kMaxFileSize)
          throw Exception("the file data exceeds 2 GB");
        TFileDataItem place;
        // There are no slices here, so each stream is recorded as lying in slice 1. StartOffset
        // counts from the start of the area, not of the file: streams of 100 and 40 bytes get 0
        // and 100.
        place.FirstSlice = 1;
        place.LastSlice = 1;
        place.StartOffset = static_cast<std::int32_t>(size);
        stream.Stream.ForEachPiece([&](const char* bytes, std::size_t n) { area.Write(bytes, n); });
        size += stream.Stream.Size();
        data.FileData.push_back(place);
      });
}

// Takes the area's size just for the limit; the caller appends the area itself right after the
// returned bytes. A prefix of 1000 bytes and setup data of 300 give offsets 1000 and 1300, so a
// stream with StartOffset 100 begins at byte 1400. The limit on the total also makes both casts
// fit.
std::string SingleFileHead(const std::string& prefix, const std::string& setupData,
                           std::uint64_t areaSize, std::uint32_t& setupDataOffset,
                           std::uint32_t& fileDataOffset) {
  if (prefix.size() + setupData.size() + areaSize > kMaxFileSize)
    throw Exception("the single setup file would exceed 2 GB");
  setupDataOffset = static_cast<std::uint32_t>(prefix.size());
  fileDataOffset = static_cast<std::uint32_t>(prefix.size() + setupData.size());
  return prefix + setupData;
}

namespace {

class TStringSink : public TByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override { Bytes.append(bytes, count); }
  std::string Bytes;
};

}  // namespace

// Pushes to both lists so that entry and contents keep the same index, which CheckFileCount and
// the packing rely on.
void TPackage::AddFile(const TFileItem& item, const std::string& contents) {
  Data.Files.push_back(item);
  FileContents.push_back(TFileSource::InMemory(contents));
}

void TPackage::AddHostFile(const TFileItem& item, const std::string& path) {
  Data.Files.push_back(item);
  FileContents.push_back(TFileSource::HostFile(path));
}

TBuiltPackage BuildPackage(const TPackage& package, const TBuildOptions& options) {
  TBuiltPackage built;
  built.Data = package.Data;
  TMemorySlices slices;
  PackSlices(package, options, "", slices, built.Data);
  built.Slices = std::move(slices.Slices);
  // Encodes built.Data, not package.Data: only the copy has the sizes and places that PackSlices
  // filled in.
  built.SetupData = EncodeSetupData(built.Data, options.Mode);
  return built;
}

TSingleFile BuildSingleFile(const TPackage& package, const std::string& prefix, TBlockMode mode) {
  TSingleFile single;
  single.Data = package.Data;
  TStringSink area;
  PackDataArea(package, mode, 0, "", area, single.Data);
  std::string setupData = EncodeSetupData(single.Data, mode);
  single.Bytes = SingleFileHead(prefix, setupData, area.Bytes.size(), single.SetupDataOffset,
                                single.FileDataOffset);
  single.Bytes += area.Bytes;
  return single;
}

}  // namespace mksetup
