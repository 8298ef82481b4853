// Lays out file data streams into data slice files or a single file's data area.
#include "programs/mksetup/slices.h"

#include <algorithm>

#include "common/exception.h"

namespace mksetup {

const char kSliceId[8] = {'q', 'd', 's', 'k', 'a', '3', '2', '\x1A'};

namespace {

constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;  // offsets are signed 32-bit

void FinishSlice(std::string& slice) {
  std::uint32_t size = static_cast<std::uint32_t>(slice.size());
  for (int i = 0; i < 4; ++i)
    slice[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

std::string NewSlice() {
  std::string slice(kSliceId, sizeof kSliceId);
  slice.append(4, '\0');
  return slice;
}

}  // namespace

TFileStream MakeFileStream(const std::string& contents, TBlockMode mode) {
  if (contents.size() > kMaxFileSize) throw Exception("a file to pack exceeds 2 GB");
  TFileStream stream;
  std::string zlib = ZlibCompress(contents, mode == TBlockMode::Stored ? 0 : 9);
  if (zlib.size() > kMaxFileSize) throw Exception("a file to pack exceeds 2 GB compressed");
  stream.CompressedSize = static_cast<std::uint32_t>(zlib.size());
  stream.UncompressedSize = static_cast<std::uint32_t>(contents.size());
  stream.Adler = Adler32(contents);
  stream.Bytes.assign(FileDataStreamID, FileDataStreamIDSize);
  stream.Bytes += zlib;
  return stream;
}

TSliceSet LayoutSlices(const std::vector<std::string>& streams, std::uint32_t maxSliceSize) {
  if (maxSliceSize != 0 && maxSliceSize < kMinSliceSize)
    throw Exception("the slice size must be at least " + std::to_string(kMinSliceSize) + " bytes");
  const std::uint64_t limit = maxSliceSize == 0 ? kMaxFileSize : maxSliceSize;
  TSliceSet set;
  if (streams.empty()) return set;
  set.Slices.push_back(NewSlice());
  for (const std::string& stream : streams) {
    if (stream.size() <= FileDataStreamIDSize)
      throw Exception("a file data stream holds no zlib data");
    // The ID and one byte of data must fit, else the stream starts on the next slice.
    if (set.Slices.back().size() + FileDataStreamIDSize + 1 > limit) {
      if (set.Slices.back().size() == kSliceHeaderSize)
        throw Exception("the data exceeds the 2 GB a slice file can hold");
      set.Slices.push_back(NewSlice());
    }
    TFileDataItem place;
    place.FirstSlice = static_cast<std::int32_t>(set.Slices.size());
    place.StartOffset = static_cast<std::int32_t>(set.Slices.back().size());
    size_t done = 0;
    while (done < stream.size()) {
      std::string& slice = set.Slices.back();
      if (slice.size() == limit) {
        set.Slices.push_back(NewSlice());
        continue;
      }
      size_t take = std::min<std::uint64_t>(limit - slice.size(), stream.size() - done);
      slice.append(stream, done, take);
      done += take;
    }
    place.LastSlice = static_cast<std::int32_t>(set.Slices.size());
    set.Places.push_back(place);
  }
  for (std::string& slice : set.Slices)
    FinishSlice(slice);
  return set;
}

TDataArea LayoutDataArea(const std::vector<std::string>& streams) {
  TDataArea area;
  for (const std::string& stream : streams) {
    if (area.Bytes.size() + stream.size() > kMaxFileSize)
      throw Exception("the file data exceeds 2 GB");
    TFileDataItem place;
    place.FirstSlice = 1;
    place.LastSlice = 1;
    place.StartOffset = static_cast<std::int32_t>(area.Bytes.size());
    area.Bytes += stream;
    area.Places.push_back(place);
  }
  return area;
}

}  // namespace mksetup
