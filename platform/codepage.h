// Conversion between code page 936 (the ANSI code page of the emulated machine) and
// UTF-8 / UTF-16. The API takes and returns code page 936 bytes; host file names and
// Qt texts are Unicode.
#pragma once

#include <string>

namespace win {

// Bytes that have no mapping are replaced by '?' (as WideCharToMultiByte does with its
// default character); the conversions never fail.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
std::u16string AnsiToUtf16(const std::string& ansi);
std::string Utf16ToAnsi(const std::u16string& utf16);

// True when every byte sequence of the text maps into code page 936 and back unchanged.
bool IsLosslessAnsi(const std::string& utf8);

}  // namespace win
