#include "common/cmdline.h"

namespace {

// The byte at the cursor, with the end of the text reading as NUL.
char At(std::string_view s, std::size_t i) {
  return i < s.size() ? s[i] : '\0';
}

bool IsSeparator(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

bool IsArgumentByte(char c) {
  return static_cast<unsigned char>(c) > 32;
}

}  // namespace

std::string CommandTailOf(std::string_view line) {
  std::size_t i = 0;
  bool inQuotes = false;
  for (; At(line, i) != '\0'; ++i) {
    char c = line[i];
    if (c == '"')
      inQuotes = !inQuotes;
    else if (c == ' ' && !inQuotes)
      break;
  }
  while (At(line, i) == ' ')
    ++i;
  std::size_t end = i;
  while (At(line, end) != '\0')
    ++end;
  return std::string(line.substr(i, end - i));
}

std::string NextArgument(std::string_view& cursor) {
  std::size_t i = 0;
  for (;;) {
    while (IsSeparator(At(cursor, i)))
      ++i;
    // An empty quoted argument is dropped.
    if (At(cursor, i) == '"' && At(cursor, i + 1) == '"') {
      i += 2;
      continue;
    }
    break;
  }
  std::string arg;
  while (IsArgumentByte(At(cursor, i)) && arg.size() < MaxArgumentLength) {
    if (cursor[i] == '"') {
      ++i;
      // A quoted run is taken whole up to its closing quote; bytes past the
      // length limit are dropped rather than left to turn up as stray arguments
      // of their own.
      while (At(cursor, i) != '\0' && cursor[i] != '"') {
        if (arg.size() < MaxArgumentLength) arg += cursor[i];
        ++i;
      }
      if (At(cursor, i) == '"') ++i;
    } else {
      arg += cursor[i++];
    }
  }
  cursor.remove_prefix(i);
  return arg;
}
