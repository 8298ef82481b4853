// Code page 936 texts by characters, and their comparison without regard to case.
#include "common/ansichars.h"

#include "platform/base/charwalk.h"
#include "platform/kernel32/names.h"

using win::NextChar936;

std::vector<std::string> SplitChars936(const std::string& text) {
  std::vector<std::string> chars;
  for (std::size_t i = 0, next = 0; i < text.size(); i = next) {
    next = NextChar936(text, i);
    chars.push_back(text.substr(i, next - i));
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
