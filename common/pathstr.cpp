/*
 * Edits and compares path text held as code page 936 bytes. Separator tests and StartsText step by
 * whole characters through the charwalk helpers, so the second byte of a double-byte character is
 * not taken for a "\" or a letter. SameText builds on StartsText.
 */
#include "common/pathstr.h"

#include "common/ansichars.h"
#include "platform/base/charwalk.h"

std::string AppendPathSep(const std::string& path) {
  if (path.empty() || win::EndsWithChar936(path, '\\')) return path;
  return path + '\\';
}

std::string StripPathSep(const std::string& path) {
  if (win::EndsWithChar936(path, '\\')) return path.substr(0, path.size() - 1);
  return path;
}

std::string StripPathSepExceptRoot(const std::string& path) {
  // A ":" is never the second byte of a character, so the byte before a final "\" tells.
  std::size_t n = path.size();
  if (n >= 2 && win::EndsWithChar936(path, '\\') && path[n - 2] != ':')
    return path.substr(0, n - 1);
  return path;
}

namespace {
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

std::string QuoteIfSpaced(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first]))
    ++first;
  while (last > first && IsBlank(text[last - 1]))
    --last;
  std::string s = text.substr(first, last - first);
  bool quoted = !s.empty() && s.front() == '"' && s.back() == '"';
  if (s.find(' ') != std::string::npos && !quoted) return '"' + s + '"';
  return s;
}

void ReplaceAllText(std::string& text, const std::string& search, const std::string& replacement) {
  // An empty search would match at every position and the loop would never end.
  if (search.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(search, pos)) != std::string::npos) {
    text.replace(pos, search.size(), replacement);
    // Stepping over the inserted text keeps the loop finite when the replacement contains the
    // search: a to aa turns aba into aabaa.
    pos += replacement.size();
  }
}

bool FitToApiResult(std::string& text, std::size_t n) {
  // Compared before the resize, while the size is still the buffer's. With 255 bytes, n = 20 is a
  // length and fits; n = 300 is a needed size, so the text grows to 300 for the next call.
  bool fitted = n < text.size();
  text.resize(n);
  return fitted;
}

std::string ExtractFilePath(const std::string& path) {
  const std::size_t last = win::FindLastCharOf936(path, "\\:");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

namespace {

char FoldAsciiLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool SameText(const std::string& a, const std::string& b) {
  // With equal sizes, a prefix match covers the whole text.
  return a.size() == b.size() && StartsText(a, b);
}

bool StartsText(const std::string& prefix, const std::string& text) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0, next = 0; i < prefix.size(); i = next) {
    next = win::NextChar936(prefix, i);
    // The second byte of a double-byte character may look like a letter; it is compared
    // exactly, as part of its character.
    if (next - i == 2) {
      if (prefix.compare(i, 2, text, i, 2) != 0) return false;
    } else if (FoldAsciiLetter(prefix[i]) != FoldAsciiLetter(text[i])) {
      return false;
    }
  }
  return true;
}
