// Windows file name rules: case-insensitive comparison, valid names, 8.3 short names and the
// wildcard matching of FindFirstFileA. Names are code page 936 bytes.
#pragma once

#include <string>
#include <vector>

namespace win {

// Upper-cases a name the way the file systems compare names (ASCII, Latin-1, Greek, Cyrillic
// and full-width letters; Chinese characters have no case).
std::u16string FoldName(const std::string& ansi);
bool NamesEqual(const std::string& a, const std::string& b);
// Orders names by their folded form, then by their bytes (the order folders are listed in).
bool NameLess(const std::string& a, const std::string& b);

// Path separators in code page 936 text: a '\' byte that is not the second byte of a
// double-byte character (B1 5C is one character, as Windows reads it). from must be at the
// start of a character. npos when there is none.
size_t NextSeparator(const std::string& path, size_t from = 0);
size_t LastSeparator(const std::string& path);
bool EndsWithSeparator(const std::string& path);

// True when the name can be a path component: not empty, no control characters and none of
// < > : " / \ | ? *, and it survives the trip through Unicode unchanged.
bool IsValidComponent(const std::string& ansi);

// True when the name is a legal 8.3 name as it stands (any case): then it is its own short name.
bool IsShortNameLegal(const std::string& ansi);

// Gives each long name of one folder its short name, in name order: the 8.3-legal names keep
// themselves, the others get BASIS~N.EXT with the smallest N not taken in the folder. The
// result is index-aligned with the input; the scheme is deterministic for a folder's contents.
std::vector<std::string> AssignShortNames(const std::vector<std::string>& names);

// FindFirstFileA's pattern test: "*" and "*.*" match every name, "?" one character (or none
// before a dot or at the end), "*." names without extension, "name.*" also "name".
bool MatchPattern(const std::string& pattern, const std::string& name);

}  // namespace win
