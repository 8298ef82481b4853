// Writes the framing of the setup data file: zlib streams, guarded blocks and record blocks.
#include "programs/mksetup/blocks.h"

#include <zlib.h>

#include "common/exception.h"

namespace mksetup {

std::uint32_t Adler32(const std::string& bytes) {
  // A null buffer makes zlib return the starting value 1, which is also the result for empty
  // input.
  uLong adler = adler32(0L, Z_NULL, 0);
  const Bytef* data = reinterpret_cast<const Bytef*>(bytes.data());
  size_t left = bytes.size();
  // adler32 takes a uInt count; feed very large inputs in pieces.
  while (left > 0) {
    uInt chunk = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
    adler = adler32(adler, data, chunk);
    data += chunk;
    left -= chunk;
  }
  return static_cast<std::uint32_t>(adler);
}

std::string ZlibCompress(const std::string& bytes, int level) {
  // compressBound gives the worst case; compress2 replaces size with the length really written,
  // and the string is cut to that.
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  int result = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), level);
  if (result != Z_OK)
    throw Exception("zlib cannot compress the data (code " + std::to_string(result) + ")");
  out.resize(size);
  return out;
}

void PutUInt32(std::string& out, std::uint32_t value) {
  // Lowest byte first on any host: 0x01020304 is appended as 04 03 02 01.
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string GuardedBlockHeader(std::int32_t storedSize, std::int32_t contentSize,
                               std::uint32_t contentAdler) {
  std::string fields;
  PutUInt32(fields, static_cast<std::uint32_t>(storedSize));
  PutUInt32(fields, static_cast<std::uint32_t>(contentSize));
  PutUInt32(fields, contentAdler);
  std::string header;
  header.reserve(16);
  // The header's own checksum covers the 12 bytes of the three fields and stands before them.
  PutUInt32(header, Adler32(fields));
  return header + fields;
}

std::string GuardedBlock(const std::string& content, TBlockMode mode) {
  // Both sizes are stored as signed 32-bit numbers, so a larger one would turn negative, where -1
  // already means stored.
  if (content.size() > 0x7FFFFFFFu) throw Exception("a block of the setup data exceeds 2 GB");
  std::string data = mode == TBlockMode::Stored ? content : ZlibCompress(content, 9);
  // Checked again because deflating can make incompressible content slightly longer.
  if (data.size() > 0x7FFFFFFFu) throw Exception("a block of the setup data exceeds 2 GB");
  // The content checksum is taken over the bytes before compression in both modes.
  std::string block =
      GuardedBlockHeader(mode == TBlockMode::Stored ? -1 : static_cast<std::int32_t>(data.size()),
                         static_cast<std::int32_t>(content.size()), Adler32(content));
  block.reserve(16 + data.size());
  block += data;
  return block;
}

}  // namespace mksetup
