// Lays out file data streams into data slice files or a single file's data area.
#include "programs/mksetup/slices.h"

#include <algorithm>

#include "common/exception.h"

namespace mksetup {

namespace {

// Compresses file contents into streams and works out where each stream lies in the output.
// MakeFileStream puts the stream ID before the zlib data; the two layout functions take such
// strings and return one place per stream, in input order, either across slices through
// TSliceWriter or within one string.
constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;  // offsets are signed 32-bit

}  // namespace

TFileStream MakeFileStream(const std::string& contents, TBlockMode mode) {
  if (contents.size() > kMaxFileSize) throw Exception("a file to pack exceeds 2 GB");
  TFileStream stream;
  std::string zlib = ZlibCompress(contents, mode == TBlockMode::Stored ? 0 : 9);
  // Incompressible contents grow in zlib form, so they can pass the first check and fail here.
  if (zlib.size() > kMaxFileSize) throw Exception("a file to pack exceeds 2 GB compressed");
  stream.CompressedSize = static_cast<std::uint32_t>(zlib.size());
  stream.UncompressedSize = static_cast<std::uint32_t>(contents.size());
  stream.Adler = Adler32(contents);
  stream.Bytes.assign(FileDataStreamID, FileDataStreamIDSize);
  stream.Bytes += zlib;
  return stream;
}

TSliceSet LayoutSlices(const std::vector<std::string>& streams, std::uint32_t maxSliceSize) {
  TMemorySlices slices;
  TSliceWriter writer(maxSliceSize, slices);
  TSliceSet set;
  for (const std::string& stream : streams) {
    TFileDataItem place = writer.BeginStream(stream.size());
    writer.Write(stream.data(), stream.size());
    // Read after Write, which may open slices: with a limit of 20, a first stream of 15 bytes
    // starts at 12, puts 8 bytes in slice 1 and 7 in slice 2.
    place.LastSlice = writer.CurrentSlice();
    set.Places.push_back(place);
  }
  writer.Finish();
  set.Slices = std::move(slices.Slices);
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
