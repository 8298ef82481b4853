#include "platform/advapi32/registry_names.h"

#include "platform/base/charwalk.h"

namespace win::regdb {

namespace {

// The upper-case partner of the trail byte of a lower-case letter of GB2312.
unsigned char FoldTrail(unsigned char lead, unsigned char trail) {
  if (lead == 0xA3 && trail >= 0xE1 && trail <= 0xFA) return trail - 0x20;  // full-width Latin
  if (lead == 0xA6 && trail >= 0xC1 && trail <= 0xD8) return trail - 0x20;  // Greek
  if (lead == 0xA7 && trail >= 0xD1 && trail <= 0xF1) return trail - 0x30;  // Cyrillic
  return trail;
}

}  // namespace

std::string FoldedKey(const std::string& name) {
  // ASCII letters and the letters of GB2312 that have a case fold to upper case; the trail
  // byte of a double-byte character is never taken for an ASCII letter.
  std::string folded(name);
  for (size_t i = 0, next = 0; i < folded.size(); i = next) {
    next = NextChar936(folded, i);
    auto c = static_cast<unsigned char>(folded[i]);
    if (next - i == 2) {
      folded[i + 1] = static_cast<char>(FoldTrail(c, static_cast<unsigned char>(folded[i + 1])));
    } else if (c >= 'a' && c <= 'z') {
      folded[i] = static_cast<char>(c - 0x20);
    }
  }
  return folded;
}

}  // namespace win::regdb
