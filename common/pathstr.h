// Text helpers for paths and API buffers: path separators, quoting, replacing. Paths are
// walked by characters of code page 936: a double-byte character whose second byte has the
// code of "\" (such as the 0x9C 0x5C of a Chinese folder name) is no separator.
#pragma once

#include <cstddef>
#include <string>

// Appends a "\" unless the text is empty or already ends with one.
std::string AppendPathSep(const std::string& path);

// Removes one trailing "\" (only one), so C:\ becomes C:.
std::string StripPathSep(const std::string& path);

// Removes one trailing "\" unless it belongs to a drive root (C:\) or is the whole text.
std::string StripPathSepExceptRoot(const std::string& path);

// The directory part of a path: everything up to and including the last "\" or ":".
std::string ExtractFilePath(const std::string& path);

// Whether two texts are equal when A-Z and a-z are taken as the same letters: the rule Windows
// uses for file names and for names in INI files and the command line. Double-byte characters
// compare as they are, also when their second byte is a letter; for the locale's wider rule
// (full-width and Greek letters too) see AnsiSameText.
bool SameText(const std::string& a, const std::string& b);

// Whether text begins with prefix by the rule of SameText.
bool StartsText(const std::string& prefix, const std::string& text);

// Trims bytes with codes up to 32 at both ends; wraps the result in double quotes when it
// contains a space and is not already quoted at both ends.
std::string QuoteIfSpaced(const std::string& text);

// Replaces every case-sensitive occurrence of search, left to right; inserted text is never
// rescanned. An empty search text leaves the text alone.
void ReplaceAllText(std::string& text, const std::string& search, const std::string& replacement);

// For calls that fill a caller buffer and return either the length written or the size
// needed: sets the text's length to n and returns true when n is smaller than the length it
// had (the value fitted).
bool FitToApiResult(std::string& text, std::size_t n);

// Runs such a call until its value fits: call(buffer, size) returns the API's result. The
// buffer starts at firstSize bytes and grows to the size asked for. Returns true with the
// value in text; false with text empty when the call returned 0, or when it asked for no more
// room than it already had (a misbehaving call would otherwise make the loop endless).
template <typename Call>
bool FillFromApi(std::string& text, std::size_t firstSize, Call call) {
  text.assign(firstSize, '\0');
  for (;;) {
    std::size_t before = text.size();
    std::size_t n = call(text.data(), before);
    if (n == 0) {
      text.clear();
      return false;
    }
    if (FitToApiResult(text, n)) return true;
    if (n <= before) {  // not fitted, yet no bigger buffer asked for
      text.clear();
      return false;
    }
  }
}
