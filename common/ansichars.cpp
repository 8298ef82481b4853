// Code page 936 texts by characters, and their comparison without regard to case.
#include "common/ansichars.h"

#include "platform/kernel32/names.h"

bool IsLeadByte936(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

std::vector<std::string> SplitChars936(const std::string& text) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t length =
        IsLeadByte936(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    chars.push_back(text.substr(i, length));
    i += length - 1;
  }
  return chars;
}

std::string JoinChars936(const std::vector<std::string>& chars) {
  std::string text;
  for (const std::string& c : chars)
    text += c;
  return text;
}

bool AnsiSameText(const std::string& a, const std::string& b) {
  // The file systems fold letters as the system locale does.
  return a == b || win::FoldName(a) == win::FoldName(b);
}
