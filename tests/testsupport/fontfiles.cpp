#include "testsupport/fontfiles.h"

namespace testsupport {

std::string BigEndian(std::uint32_t value, int bytes) {
  std::string out;
  // Bytes beyond the four of the value are zeros (a shift of 32 or more would be undefined).
  for (int i = bytes - 1; i >= 0; --i)
    out += static_cast<char>(i < 4 ? value >> (8 * i) & 0xFF : 0);
  return out;
}

std::string SfntFont(const std::string& version, const std::string& face, std::uint32_t base) {
  const auto Be = BigEndian;
  std::string utf16;
  for (char c : face)
    utf16 += std::string(1, '\0') + c;
  const std::string name = Be(0, 2) + Be(1, 2) + Be(18, 2) + Be(3, 2) + Be(1, 2) + Be(0x409, 2) +
                           Be(1, 2) + Be(static_cast<std::uint32_t>(utf16.size()), 2) + Be(0, 2) +
                           utf16;
  return version + Be(1, 2) + Be(0, 6) + "name" + Be(0, 4) + Be(base + 28, 4) +
         Be(static_cast<std::uint32_t>(name.size()), 4) + name;
}

std::string TrueTypeFont(const std::string& face) {
  return SfntFont(BigEndian(0x00010000, 4), face);
}

}  // namespace testsupport
