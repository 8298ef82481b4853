// Realistic compressible bytes for tests.
#include "testsupport/compressiblebytes.h"

namespace testsupport {

// Appends words, separators and now and then a number until size is reached, then cuts to the
// exact length, possibly within a word.
std::string CompressibleBytes(std::size_t size, std::uint32_t seed) {
  static const char* const words[] = {
      "setup",   "install", "file", "directory", "registry", "version", "data",
      "program", "group",   "icon", "windows",   "system",   "value",   "\xB0\xB2\xD7\xB0"};
  std::string out;
  // One round adds at most 9 + 2 + 5 bytes, so 64 spare bytes prevent reallocation.
  out.reserve(size + 64);
  std::uint32_t state = seed;
  while (out.size() < size) {
    // Unsigned arithmetic wraps modulo 2^32, which keeps the sequence repeatable.
    state = state * 1103515245u + 12345u;
    out += words[(state >> 16) % (sizeof words / sizeof words[0])];
    out += (state >> 8) % 7 == 0 ? "\r\n" : " ";
    if ((state >> 4) % 5 == 0) out += std::to_string((state >> 12) % 100000);
  }
  out.resize(size);
  return out;
}

}  // namespace testsupport
