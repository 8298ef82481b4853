// Code page 936 texts walked by character.
#include "platform/base/charwalk.h"

namespace win {

bool IsLeadByte936(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

std::size_t NextChar936(std::string_view text, std::size_t pos) {
  const bool pair = IsLeadByte936(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size();
  return pos + (pair ? 2 : 1);
}

std::size_t LastCharStart936(std::string_view text) {
  // A trail byte can have the code of a lead byte, so only a walk from the start tells.
  std::size_t last = 0;
  for (std::size_t i = 0; i < text.size(); i = NextChar936(text, i))
    last = i;
  return last;
}

std::size_t CharBoundaryBefore936(std::string_view text, std::size_t max) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t next = NextChar936(text, i);
    if (next > max) break;
    i = next;
  }
  return i;
}

bool EndsWithChar936(std::string_view text, char c) {
  return !text.empty() && text.back() == c && LastCharStart936(text) == text.size() - 1;
}

std::size_t FindChar936(std::string_view text, char c, std::size_t from) {
  for (std::size_t i = from; i < text.size(); i = NextChar936(text, i))
    if (text[i] == c) return i;
  return std::string_view::npos;
}

std::size_t FindLastCharOf936(std::string_view text, std::string_view chars) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); i = NextChar936(text, i))
    if (chars.find(text[i]) != std::string_view::npos) found = i;
  return found;
}

}  // namespace win
