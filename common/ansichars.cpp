// Code page 936 texts by characters, and their comparison without regard to case.
#include "common/ansichars.h"

#include <cstring>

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

bool EndsWithChar(const std::string& text, char c) {
  if (text.empty() || text.back() != c) return false;
  return win::LastCharStart936(text) == text.size() - 1;
}

std::size_t FindChar(const std::string& text, char c, std::size_t from) {
  for (std::size_t i = from; i < text.size(); i = NextChar936(text, i))
    if (text[i] == c) return i;
  return std::string::npos;
}

std::size_t FindLastCharOf(const std::string& text, const char* chars) {
  std::size_t found = std::string::npos;
  for (std::size_t i = 0; i < text.size(); i = NextChar936(text, i))
    if (text[i] != '\0' && std::strchr(chars, text[i])) found = i;
  return found;
}

bool AnsiSameText(const std::string& a, const std::string& b) {
  // The file systems fold letters as the system locale does.
  return a == b || win::FoldName(a) == win::FoldName(b);
}
