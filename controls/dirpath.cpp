// Path and text helpers of the directory list and drive box.
#include "controls/dirpath.h"

#include "platform/base/charwalk.h"

namespace {

// Calls f(index) for the first byte of every character.
template <class F>
void ForEachCharacter(const std::string& text, F f) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    f(i);
    // NextChar936 gives the start of the following character, and the loop's own ++i adds back the
    // 1 taken off here. A double-byte character at 4 leads to 6, so i becomes 5, then 6.
    i = win::NextChar936(text, i) - 1;
  }
}

std::string MapLetters(const std::string& text, char first, char last, int delta) {
  std::string out = text;
  ForEachCharacter(out, [&](std::size_t i) {
    // The walk runs over the string being changed. That works because only ASCII letters change,
    // and only into ASCII letters, so the character boundaries stay where they were.
    if (out[i] >= first && out[i] <= last) out[i] = static_cast<char>(out[i] + delta);
  });
  return out;
}

}  // namespace

std::string ExtractFileDrive(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // \\server\share: up to the backslash after the share name.
    int found = 0;
    std::size_t end = path.size();
    ForEachCharacter(path, [&](std::size_t i) {
      // The two leading backslashes are not counted. In '\\server\share\dir' the counted ones
      // stand at 8 and 14, and the cut at 14 leaves '\\server\share'.
      if (i >= 2 && path[i] == '\\' && ++found == 2 && end == path.size()) end = i;
    });
    return path.substr(0, end);
  }
  return {};
}

std::string ExtractFileName(const std::string& path) {
  std::size_t start = 0;
  ForEachCharacter(path, [&](std::size_t i) {
    if (path[i] == '\\' || path[i] == ':') start = i + 1;
  });
  return path.substr(start);
}

std::string LowerCaseFileName(const std::string& text) {
  return MapLetters(text, 'A', 'Z', 32);
}

std::string UpperCaseFileName(const std::string& text) {
  return MapLetters(text, 'a', 'z', -32);
}

bool HasLowerCaseLetter(const std::string& text) {
  bool found = false;
  ForEachCharacter(text,
                   [&](std::size_t i) { found = found || (text[i] >= 'a' && text[i] <= 'z'); });
  return found;
}

std::vector<std::string> SplitAtBackslashes(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  ForEachCharacter(text, [&](std::size_t i) {
    if (text[i] != '\\') return;
    parts.push_back(text.substr(start, i - start));
    start = i + 1;
  });
  // The text after the last backslash is added even when empty, so the result has at least one
  // part and a caller may use back().
  parts.push_back(text.substr(start));
  return parts;
}

int CountBackslashes(const std::string& text) {
  int count = 0;
  ForEachCharacter(text, [&](std::size_t i) { count += text[i] == '\\'; });
  return count;
}

std::string PathUpToBackslash(const std::string& directory, int n) {
  const std::string drive = ExtractFileDrive(directory);
  const std::string rest = directory.substr(drive.size());
  std::size_t end = rest.size();
  int seen = 0;
  ForEachCharacter(rest, [&](std::size_t i) {
    // For 'C:\A\B' the rest is '\A\B': n = 0 ends before its first backslash and gives 'C:', n = 1
    // gives 'C:\A'.
    if (rest[i] == '\\' && ++seen == n + 1 && end == rest.size()) end = i;
  });
  return drive + rest.substr(0, end);
}

std::string DirItemDisplayText(const std::string& text, bool preservesCase, bool caseSensitive) {
  if (win::EndsWithChar936(text, '\\')) return text;
  // On a case-preserving volume 'Windows' stays as it is, while 'WINDOWS' goes on and is lowered
  // unless the volume is case-sensitive.
  if (preservesCase && HasLowerCaseLetter(text)) return text;
  if (caseSensitive) return text;
  return LowerCaseFileName(text);
}
