/*
 * Converts between code page 936, UTF-8 and UTF-16 through one converter per direction and thread.
 * Pure ASCII input mostly bypasses them. Each replacing conversion passes a Skip function that
 * measures the sequence at a position, so that a whole character and not each of its bytes becomes
 * one question mark.
 */
#include "platform/base/codepage.h"

#include "platform/base/charwalk.h"
#include "platform/host/charset.h"

namespace win {

namespace {

// A code page 936 lead byte takes its trail byte with it; anything else is one byte.
size_t SkipAnsi(const unsigned char* p, size_t left) {
  return NextChar936(std::string_view(reinterpret_cast<const char*>(p), left), 0);
}

// Takes the first byte unseen and then its continuation bytes: E4 BD 41 gives 2, leaving the 41 as
// a character of its own.
size_t SkipUtf8(const unsigned char* p, size_t left) {
  size_t n = 1;
  while (n < left && (p[n] & 0xC0) == 0x80)
    ++n;
  return n;
}

// A high surrogate takes the next unit with it when four bytes are left; an odd last byte is
// skipped alone.
size_t SkipUtf16(const unsigned char* p, size_t left) {
  if (left < 2) return left;
  unsigned unit = p[0] | (p[1] << 8);
  return (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) ? 4 : 2;
}

// The target encoding comes first, then the source.
host::CharsetConverter& AnsiToUtf8Converter() {
  thread_local host::CharsetConverter c("UTF-8", "CP936");
  return c;
}
host::CharsetConverter& Utf8ToAnsiConverter() {
  thread_local host::CharsetConverter c("CP936", "UTF-8");
  return c;
}
host::CharsetConverter& AnsiToUtf16Converter() {
  thread_local host::CharsetConverter c("UTF-16LE", "CP936");
  return c;
}
host::CharsetConverter& Utf16ToAnsiConverter() {
  thread_local host::CharsetConverter c("CP936", "UTF-16LE");
  return c;
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
  if (IsAscii(ansi)) return ansi;
  return AnsiToUtf8Converter().Convert(ansi.data(), ansi.size(), "?", SkipAnsi);
}

std::string Utf8ToAnsi(const std::string& utf8) {
  if (IsAscii(utf8)) return utf8;
  return Utf8ToAnsiConverter().Convert(utf8.data(), utf8.size(), "?", SkipUtf8);
}

std::u16string AnsiToUtf16(const std::string& ansi) {
  if (IsAscii(ansi)) return std::u16string(ansi.begin(), ansi.end());  // the same code points
  // The replacement is a question mark in UTF-16LE, bytes 3F 00; the explicit length keeps the
  // zero byte.
  std::string bytes =
      AnsiToUtf16Converter().Convert(ansi.data(), ansi.size(), std::string("?\0", 2), SkipAnsi);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string Utf16ToAnsi(const std::u16string& utf16) {
  // Written low byte first to match UTF-16LE whatever the host's byte order.
  std::string bytes(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return Utf16ToAnsiConverter().Convert(bytes.data(), bytes.size(), "?", SkipUtf16);
}

bool AnsiToUtf8Exact(const std::string& ansi, std::string& utf8, std::size_t& badOffset) {
  return AnsiToUtf8Converter().ConvertExact(ansi, utf8, badOffset);
}

// A character outside the code page turns into a question mark on the way, so the round trip no
// longer equals the input.
bool IsLosslessAnsi(const std::string& utf8) {
  return AnsiToUtf8(Utf8ToAnsi(utf8)) == utf8;
}

}  // namespace win
