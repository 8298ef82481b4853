// Conversion between code page 936 (the ANSI code page of the emulated machine) and
// UTF-8 / UTF-16. The API takes and returns code page 936 bytes; host file names and
// Qt texts are Unicode.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace win {

// Bytes that have no mapping are replaced by '?' (as WideCharToMultiByte does with its
// default character); the conversions never fail.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
std::u16string AnsiToUtf16(const std::string& ansi);
std::string Utf16ToAnsi(const std::u16string& utf16);

// A message table of UTF-8 source texts in code page 936, for converting it once.
template <std::size_t N>
std::array<std::string, N> Utf8TableToAnsi(const std::array<const char*, N>& texts) {
  std::array<std::string, N> converted;
  for (std::size_t i = 0; i < N; ++i)
    converted[i] = Utf8ToAnsi(texts[i]);
  return converted;
}

// Converts code page 936 bytes to UTF-8 without replacing anything. Returns false when a
// byte sequence has no character in the code page (or the text ends inside one), with
// badOffset set to where that sequence starts and utf8 left unspecified.
bool AnsiToUtf8Exact(const std::string& ansi, std::string& utf8, std::size_t& badOffset);

// True when every byte sequence of the text maps into code page 936 and back unchanged.
bool IsLosslessAnsi(const std::string& utf8);

}  // namespace win
