#include "common/pathstr.h"

std::string AppendPathSep(const std::string& path) {
  if (path.empty() || path.back() == '\\') return path;
  return path + '\\';
}

std::string StripPathSep(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
  return path;
}

std::string StripPathSepExceptRoot(const std::string& path) {
  std::size_t n = path.size();
  if (n >= 2 && path[n - 1] == '\\' && path[n - 2] != ':') return path.substr(0, n - 1);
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
  if (search.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(search, pos)) != std::string::npos) {
    text.replace(pos, search.size(), replacement);
    pos += replacement.size();
  }
}

bool FitToApiResult(std::string& text, std::size_t n) {
  bool fitted = n < text.size();
  text.resize(n);
  return fitted;
}
