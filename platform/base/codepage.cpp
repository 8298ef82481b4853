#include "platform/base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace win {

namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; false at the first unconvertible sequence, with its offset.
  bool ConvertExact(const std::string& input, std::string& out, size_t& badOffset) {
    out.assign(input.size() * 4 + 16, '\0');
    char* inPtr = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Every character of the input takes at most four bytes of output, so E2BIG cannot
    // happen; anything else stops the conversion.
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      badOffset = inPtr - input.data();
      return false;
    }
    out.resize(outPtr - out.data());
    return true;
  }

  // Converts the whole input; an unconvertible sequence of the input becomes `replacement`
  // and is skipped by `skipLength(bytes, left)` bytes.
  template <typename SkipFn>
  std::string Convert(const char* in, size_t inLeft, const std::string& replacement,
                      SkipFn skipLength) {
    std::string out;
    out.resize(inLeft * 4 + 16);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        size_t used = outPtr - out.data();
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      // EILSEQ or EINVAL: replace the offending sequence and go on.
      size_t skip = skipLength(reinterpret_cast<const unsigned char*>(inPtr), inLeft);
      inPtr += skip;
      inLeft -= skip;
      if (outLeft < replacement.size() + 8) {
        size_t used = outPtr - out.data();
        out.resize(out.size() * 2 + replacement.size());
        outPtr = out.data() + used;
        outLeft = out.size() - used;
      }
      std::memcpy(outPtr, replacement.data(), replacement.size());
      outPtr += replacement.size();
      outLeft -= replacement.size();
    }
    out.resize(outPtr - out.data());
    return out;
  }

 private:
  iconv_t cd_;
};

// A code page 936 lead byte takes its trail byte with it; anything else is one byte.
size_t SkipAnsi(const unsigned char* p, size_t left) {
  return (p[0] >= 0x81 && p[0] <= 0xFE && left >= 2) ? 2 : 1;
}

size_t SkipUtf8(const unsigned char* p, size_t left) {
  size_t n = 1;
  while (n < left && (p[n] & 0xC0) == 0x80)
    ++n;
  return n;
}

size_t SkipUtf16(const unsigned char* p, size_t left) {
  if (left < 2) return left;
  unsigned unit = p[0] | (p[1] << 8);
  return (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) ? 4 : 2;
}

Converter& AnsiToUtf8Converter() {
  thread_local Converter c("UTF-8", "CP936");
  return c;
}
Converter& Utf8ToAnsiConverter() {
  thread_local Converter c("CP936", "UTF-8");
  return c;
}
Converter& AnsiToUtf16Converter() {
  thread_local Converter c("UTF-16LE", "CP936");
  return c;
}
Converter& Utf16ToAnsiConverter() {
  thread_local Converter c("CP936", "UTF-16LE");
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
  std::string bytes =
      AnsiToUtf16Converter().Convert(ansi.data(), ansi.size(), std::string("?\0", 2), SkipAnsi);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string Utf16ToAnsi(const std::u16string& utf16) {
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

bool IsLosslessAnsi(const std::string& utf8) {
  return AnsiToUtf8(Utf8ToAnsi(utf8)) == utf8;
}

}  // namespace win
