// Reads a file's compressed stream back out of a package and unpacks it.
#include "programs/mksetup/unpack.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "common/exception.h"
#include "programs/mksetup/description.h"
#include "programs/mksetup/slices.h"
#include "zlibio/inflatestream.h"

namespace mksetup {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// For a bare name this is ".". For "/SETUP.0" it is empty, and adding "/" and a name still gives a
// path in the root.
std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Looks beside the setup file first, then in the sibling folder. For out/DISK1/SETUP.0 and n = 2
// it tries out/DISK1/SETUP.2, then out/DISK1/../DISK2/SETUP.2.
std::string SlicePath(const std::string& setupFile, int n) {
  std::string dir = DirOf(setupFile);
  std::string name = "SETUP." + std::to_string(n);
  if (Exists(dir + "/" + name)) return dir + "/" + name;
  std::string sibling = dir + "/../DISK" + std::to_string(n) + "/" + name;
  if (Exists(sibling)) return sibling;
  throw Exception("slice file " + name + " not found beside the setup data or in DISK" +
                  std::to_string(n));
}

// The compressed stream's zlib bytes, gathered across slice files.
std::string GatherStream(const TFileDataSource& source, const TFileItem& file,
                         const TFileDataItem& place) {
  const std::string& setupFile = source.SetupFile;
  std::string zlib;
  std::string id;
  if (source.FileDataOffset != 0) {
    std::string all = ReadHostFile(setupFile);
    // StartOffset counts from the start of the data area here, but from the start of the slice
    // file, header included, in the other branch.
    std::int64_t start = source.FileDataOffset + place.StartOffset;
    if (start < 0 || start + 4 + file.CompressedSize > static_cast<std::int64_t>(all.size()))
      throw Exception("the stream runs past the end of the file");
    id = all.substr(start, 4);
    zlib = all.substr(start + 4, file.CompressedSize);
  } else {
    int slice = place.FirstSlice;
    std::int64_t position = place.StartOffset;
    // The four bytes of the stream ID come before the compressed bytes and are not counted in
    // CompressedSize. They may themselves be split between two slices, so both are gathered as one
    // run and separated afterwards.
    std::int64_t left = 4 + static_cast<std::int64_t>(file.CompressedSize);
    std::string data;
    while (left > 0) {
      std::string bytes = ReadHostFile(SlicePath(setupFile, slice));
      if (bytes.size() < kSliceHeaderSize || bytes.compare(0, 8, kSliceId, 8) != 0)
        throw Exception("SETUP." + std::to_string(slice) + " is not a data slice file");
      // The size is little-endian. The top byte is made unsigned before the shift, since a value
      // of 128 or more moved up 24 bits would not fit a signed int.
      std::uint32_t size = static_cast<std::uint8_t>(bytes[8]) |
                           static_cast<std::uint8_t>(bytes[9]) << 8 |
                           static_cast<std::uint8_t>(bytes[10]) << 16 |
                           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[11])) << 24;
      if (size != bytes.size())
        throw Exception("SETUP." + std::to_string(slice) + " has a wrong size in its header");
      // A position equal to the slice's size is allowed: it takes nothing here and moves on to the
      // next slice, unless this is the last.
      if (position > static_cast<std::int64_t>(bytes.size()))
        throw Exception("the stream starts past the end of SETUP." + std::to_string(slice));
      // With a 1000-byte slice, position 900 and CompressedSize 200, left is 204: 100 bytes come
      // from here and 104 from the next slice.
      std::int64_t take = std::min<std::int64_t>(left, bytes.size() - position);
      data.append(bytes, position, take);
      left -= take;
      if (left > 0 && slice == place.LastSlice)
        throw Exception("the stream runs past its last slice SETUP." + std::to_string(slice));
      ++slice;
      // In each further slice the stream goes on right behind the header.
      position = kSliceHeaderSize;
    }
    id = data.substr(0, 4);
    zlib = data.substr(4);
  }
  if (id != std::string(FileDataStreamID, FileDataStreamIDSize))
    throw Exception("no file data stream ID at the stream's start");
  return zlib;
}

struct TMemoryStreams {
  const std::string* In = nullptr;
  size_t Read = 0;
  std::string Out;
};

// Returns 0 once the input is used up; Read keeps the place between calls.
std::int32_t ReadMemory(void* buffer, std::int32_t capacity, void* context) {
  auto* s = static_cast<TMemoryStreams*>(context);
  size_t n = std::min<size_t>(capacity, s->In->size() - s->Read);
  std::memcpy(buffer, s->In->data() + s->Read, n);
  s->Read += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t WriteMemory(const void* buffer, std::int32_t count, void* context) {
  static_cast<TMemoryStreams*>(context)->Out.append(static_cast<const char*>(buffer), count);
  return count;
}

}  // namespace

std::string UnpackFile(const TFileDataSource& source, const TFileItem& file,
                       const TFileDataItem& place) {
  std::string zlib = GatherStream(source, file, place);
  TMemoryStreams streams;
  streams.In = &zlib;
  std::uint32_t adler = 0;
  InflateStream(ReadMemory, WriteMemory, &streams, adler);
  // The size is compared before the checksum, so a short or long result is reported by its length.
  if (static_cast<std::int64_t>(streams.Out.size()) != file.UncompressedSize)
    throw Exception("unpacks to " + std::to_string(streams.Out.size()) + " bytes, not " +
                    std::to_string(file.UncompressedSize));
  if (adler != file.Adler) throw Exception("the contents' Adler-32 does not match");
  return streams.Out;
}

}  // namespace mksetup
