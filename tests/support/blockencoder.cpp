// Building zlib streams and guarded blocks for tests.
#include "support/blockencoder.h"

#include <zlib.h>

#include <stdexcept>

namespace testsupport {

namespace {

// Shifting instead of copying memory gives the low byte first on any host: 0x12345678 is appended
// as 78 56 34 12.
void AppendUInt32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// Starts from zlib's initial value, so an empty string yields 1, not 0.
std::uint32_t Adler32Of(const std::string& bytes) {
  return static_cast<std::uint32_t>(adler32(adler32(0L, Z_NULL, 0),
                                            reinterpret_cast<const Bytef*>(bytes.data()),
                                            static_cast<uInt>(bytes.size())));
}

std::string ZlibStream(const std::string& bytes, int level) {
  // Worst-case size for the output buffer. compress2 replaces it with the real length, to which
  // the string is then cut.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                level) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

// The header checksum comes first but covers the twelve bytes behind it, so the three fields are
// assembled before it can be computed.
std::string GuardedBlockHeader(std::int32_t storedSize, std::int32_t contentSize,
                               std::uint32_t contentAdler) {
  std::string fields;
  AppendUInt32(fields, static_cast<std::uint32_t>(storedSize));
  AppendUInt32(fields, static_cast<std::uint32_t>(contentSize));
  AppendUInt32(fields, contentAdler);
  std::string header;
  AppendUInt32(header, Adler32Of(fields));
  return header + fields;
}

// A stored size of -1 marks content that follows uncompressed.
std::string StoredBlock(const std::string& content) {
  return GuardedBlockHeader(-1, static_cast<std::int32_t>(content.size()), Adler32Of(content)) +
         content;
}

// The stored size is that of the zlib stream, while the content size and checksum describe the
// bytes before compression.
std::string DeflatedBlock(const std::string& content, int level) {
  const std::string stream = ZlibStream(content, level);
  return GuardedBlockHeader(static_cast<std::int32_t>(stream.size()),
                            static_cast<std::int32_t>(content.size()), Adler32Of(content)) +
         stream;
}

std::string CompressibleBytes(std::size_t size, std::uint32_t seed) {
  static const char* const words[] = {
      "setup",   "install", "file", "directory", "registry", "version", "data",
      "program", "group",   "icon", "windows",   "system",   "value",   "\xB0\xB2\xD7\xB0"};
  std::string out;
  // One round adds at most 16 bytes, so the last one cannot outgrow this reserve.
  out.reserve(size + 64);
  std::uint32_t state = seed;
  while (out.size() < size) {
    // Unsigned overflow wraps, so equal seeds give equal bytes everywhere.
    state = state * 1103515245u + 12345u;
    out += words[(state >> 16) % (sizeof words / sizeof words[0])];
    out += (state >> 8) % 7 == 0 ? "\r\n" : " ";
    if ((state >> 4) % 5 == 0) out += std::to_string((state >> 12) % 100000);
  }
  // Cuts the overshoot of the last round, possibly within a word.
  out.resize(size);
  return out;
}

}  // namespace testsupport
