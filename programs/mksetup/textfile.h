// Reads text files as people save them (UTF-8 with or without a byte-order mark, GBK, UTF-16
// with a byte-order mark) into code page 936 with CR LF line ends, and words the errors so
// that every message is valid UTF-8.
#pragma once

#include <string>

namespace mksetup {

enum class TTextEncoding { Detect, Utf8, Gbk, Utf16LE, Utf16BE };

// The encoding a description names: "utf-8", "gbk" or its other name "cp936". False for
// any other name.
bool EncodingNamed(const std::string& name, TTextEncoding& encoding);
// How messages name an encoding: "UTF-8", "GBK (code page 936)", "UTF-16LE", "UTF-16BE".
const char* EncodingText(TTextEncoding encoding);

struct TTextFile {
  std::string Text;                            // code page 936, every line end CR LF
  TTextEncoding ReadAs = TTextEncoding::Utf8;  // never Detect
  bool Assumed = false;                        // not UTF-8, no encoding given: taken as GBK
  std::string WhyNotUtf8;                      // for Assumed: where UTF-8 failed
};

// Decodes the bytes of the text file `name` (used in messages only). With Detect: a UTF-16
// byte-order mark says UTF-16; otherwise valid UTF-8 (a leading mark dropped) is UTF-8, and
// anything else that is valid code page 936 is GBK (Assumed). A given encoding is used as it
// is; a UTF-8 mark is dropped, and the mark of another encoding is an error. Line ends (CR
// LF, LF, a lone CR) all become CR LF. Raises Exception, message beginning with the quoted
// name: bytes that no encoding tried can read (as hexadecimal, with byte offset and line, and
// the encodings tried), a NUL byte, or the first character code page 936 cannot hold (with
// its line and column).
TTextFile DecodeTextFile(const std::string& bytes, TTextEncoding encoding, const std::string& name);

// A UTF-8 text in code page 936. Raises Exception naming the first character that code page
// 936 cannot hold: `the character "X" (U+XXXX, line L, column C) cannot be written in code
// page 936`. The text must be valid UTF-8.
std::string Utf8TextToCodePage(const std::string& utf8);

// The text with every byte that is not part of valid UTF-8 written as "\xHH", so that it can
// be printed as UTF-8.
std::string ValidUtf8(const std::string& text);

}  // namespace mksetup
