// Text files in the encodings people save them in, decoded into code page 936.
#include "programs/mksetup/textfile.h"

#include <cstdio>
#include <optional>

#include "common/exception.h"
#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"

namespace mksetup {

namespace {

// Bytes that no encoding tried can read: where they start, how many belong to the fault,
// and whether the file ends inside the character.
struct TFault {
  size_t Offset = 0;
  size_t Length = 1;
  bool CutOff = false;
  size_t Line = 1;
};

// Lines end at CR LF, LF or a lone CR; the line on which byte `end` of the text lies.
size_t LineAt(const std::string& text, size_t end) {
  size_t line = 1;
  for (size_t i = 0; i < end && i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
      ++line;
  return line;
}

// "0xD6 0xD0 at byte 12 (line 2)": never the raw bytes, so that the message stays UTF-8.
std::string Where(const std::string& bytes, const TFault& fault) {
  std::string text;
  for (size_t i = 0; i < fault.Length && fault.Offset + i < bytes.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s0x%02X", i ? " " : "",
                  static_cast<unsigned char>(bytes[fault.Offset + i]));
    text += hex;
  }
  return text + " at byte " + std::to_string(fault.Offset) + " (line " +
         std::to_string(fault.Line) + (fault.CutOff ? ", cut off by the end of the file)" : ")");
}

// The length of the well-formed UTF-8 sequence at s[i], or 0 with the fault: the lead byte
// up to and including the first byte that does not fit (no overlong forms, no surrogates,
// nothing above U+10FFFF).
size_t Utf8Length(const std::string& s, size_t i, TFault& fault) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  }
  fault = {i, 1, false, 1};
  if (need == 0) return 0;
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      fault.Length = k;
      fault.CutOff = true;
      return 0;
    }
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
      fault.Length = k + 1;
      return 0;
    }
  }
  return need + 1;
}

std::optional<TFault> FindUtf8Fault(const std::string& bytes, size_t from) {
  TFault fault;
  for (size_t i = from; i < bytes.size();) {
    size_t n = Utf8Length(bytes, i, fault);
    if (n == 0) {
      fault.Line = LineAt(bytes, i);
      return fault;
    }
    i += n;
  }
  return std::nullopt;
}

std::optional<TFault> FindGbkFault(const std::string& bytes) {
  std::string utf8;
  size_t offset = 0;
  if (win::AnsiToUtf8Exact(bytes, utf8, offset)) return std::nullopt;
  const unsigned char lead = static_cast<unsigned char>(bytes[offset]);
  TFault fault{offset, 1, false, LineAt(bytes, offset)};
  if (win::IsLeadByte936(lead)) {
    if (offset + 1 < bytes.size())
      fault.Length = 2;
    else
      fault.CutOff = true;
  }
  return fault;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 after the two bytes of its mark, into UTF-8. An unpaired surrogate, a unit cut off
// by the end of the file, or a NUL character (`nul`) is a fault.
std::optional<TFault> Utf16ToUtf8(const std::string& bytes, bool bigEndian, std::string& utf8,
                                  bool& nul) {
  auto unit = [&](size_t i) {
    unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  nul = false;
  for (size_t i = 2; i < bytes.size();) {
    const size_t left = bytes.size() - i;
    unsigned long cp = left >= 2 ? unit(i) : 0;
    const size_t size = cp >= 0xD800 && cp <= 0xDBFF ? 4 : 2;  // a high surrogate takes a low one
    bool good = false;
    if (left >= size && size == 4) {
      const unsigned long low = unit(i + 2);
      good = low >= 0xDC00 && low <= 0xDFFF;
      if (good) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (left >= size) {
      good = !(cp >= 0xDC00 && cp <= 0xDFFF) && cp != 0;
      nul = cp == 0;
    }
    if (!good) return TFault{i, left < size ? left : size, left < size, LineAt(utf8, utf8.size())};
    AppendUtf8(utf8, cp);
    i += size;
  }
  return std::nullopt;
}

// Every line end as CR LF, as the memos and Windows edit controls break lines only there.
// Safe on code page 936 bytes too: trail bytes are never CR or LF.
std::string NormaliseLineEnds(const std::string& text, size_t from) {
  std::string out;
  out.reserve(text.size() - from + text.size() / 16);
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// The byte-order mark the bytes start with: Utf8, Utf16LE, Utf16BE, or Detect for none.
TTextEncoding MarkedEncoding(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return TTextEncoding::Utf8;
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return TTextEncoding::Utf16LE;
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return TTextEncoding::Utf16BE;
  return TTextEncoding::Detect;
}

std::string WithName(const std::string& file, const std::string& utf8) {
  try {
    return Utf8TextToCodePage(utf8);
  } catch (const Exception& e) {
    throw Exception(file + ": " + e.Message());
  }
}

std::string NulMessage(const std::string& file, const std::string& bytes, const TFault& fault) {
  return file + " holds a NUL byte: " + Where(bytes, fault) +
         "; a text has none (UTF-16 needs a byte-order mark)";
}

}  // namespace

bool EncodingNamed(const std::string& name, TTextEncoding& encoding) {
  if (name == "utf-8")
    encoding = TTextEncoding::Utf8;
  else if (name == "gbk" || name == "cp936")
    encoding = TTextEncoding::Gbk;
  else
    return false;
  return true;
}

const char* EncodingText(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      return "UTF-8";
    case TTextEncoding::Gbk:
      return "GBK (code page 936)";
    case TTextEncoding::Utf16LE:
      return "UTF-16LE";
    case TTextEncoding::Utf16BE:
      return "UTF-16BE";
    case TTextEncoding::Detect:
      break;
  }
  return "an encoding to be detected";
}

TTextFile DecodeTextFile(const std::string& bytes, TTextEncoding encoding,
                         const std::string& name) {
  const std::string file = "\"" + ValidUtf8(name) + "\"";
  const TTextEncoding marked = MarkedEncoding(bytes);
  const bool given = encoding != TTextEncoding::Detect;
  if (given && marked != TTextEncoding::Detect && marked != encoding)
    throw Exception(file + " starts with a " + EncodingText(marked) +
                    " byte-order mark, but its \"encoding\" says " + EncodingText(encoding));
  TTextFile result;
  if (marked == TTextEncoding::Utf16LE || marked == TTextEncoding::Utf16BE) {
    std::string utf8;
    bool nul = false;
    if (std::optional<TFault> fault =
            Utf16ToUtf8(bytes, marked == TTextEncoding::Utf16BE, utf8, nul)) {
      if (nul) throw Exception(NulMessage(file, bytes, *fault));
      throw Exception(file + " starts with a " + EncodingText(marked) +
                      " byte-order mark but is not " + EncodingText(marked) + ": " +
                      Where(bytes, *fault));
    }
    result.ReadAs = marked;
    result.Text = WithName(file, NormaliseLineEnds(utf8, 0));
    return result;
  }
  // Without a mark, a NUL byte is most likely UTF-16; in any case it is no text.
  if (size_t nul = bytes.find('\0'); nul != std::string::npos)
    throw Exception(NulMessage(file, bytes, TFault{nul, 1, false, LineAt(bytes, nul)}));

  std::string notUtf8;
  if (encoding != TTextEncoding::Gbk) {
    const size_t start = marked == TTextEncoding::Utf8 ? 3 : 0;
    std::optional<TFault> fault = FindUtf8Fault(bytes, start);
    if (!fault) {
      result.ReadAs = TTextEncoding::Utf8;
      result.Text = WithName(file, NormaliseLineEnds(bytes, start));
      return result;
    }
    if (given) throw Exception(file + " is not UTF-8: " + Where(bytes, *fault));
    // The mark says UTF-8: reading the rest as anything else would be a guess against it.
    if (marked == TTextEncoding::Utf8)
      throw Exception(
          file + " starts with a UTF-8 byte-order mark but is not UTF-8: " + Where(bytes, *fault));
    notUtf8 = Where(bytes, *fault);
  }
  if (std::optional<TFault> fault = FindGbkFault(bytes)) {
    if (given) throw Exception(file + " is not GBK (code page 936): " + Where(bytes, *fault));
    throw Exception(file + " is neither UTF-8 nor GBK (code page 936): " + notUtf8 +
                    " is not UTF-8, " + Where(bytes, *fault) + " is not GBK");
  }
  result.ReadAs = TTextEncoding::Gbk;
  result.Assumed = !given;
  result.WhyNotUtf8 = notUtf8;
  result.Text = NormaliseLineEnds(bytes, 0);
  return result;
}

std::string Utf8TextToCodePage(const std::string& utf8) {
  if (win::IsLosslessAnsi(utf8)) return win::Utf8ToAnsi(utf8);
  // Name the first character that has no code page 936 form.
  size_t line = 1, column = 1;
  TFault unused;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = Utf8Length(utf8, i, unused);
    if (n == 0) n = 1;
    const std::string character = utf8.substr(i, n);
    if (!win::IsLosslessAnsi(character)) {
      unsigned long cp = static_cast<unsigned char>(character[0]);
      if (n > 1) cp &= 0x7F >> n;
      for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04lX", cp);
      throw Exception("the character \"" + ValidUtf8(character) + "\" (" + code + ", line " +
                      std::to_string(line) + ", column " + std::to_string(column) +
                      ") cannot be written in code page 936");
    }
    if (character == "\n")
      ++line, column = 1;
    else
      ++column;
    i += n;
  }
  throw Exception("the text cannot be written in code page 936");
}

std::string ValidUtf8(const std::string& text) {
  std::string out;
  TFault fault;
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8Length(text, i, fault);
    if (n == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += hex;
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

}  // namespace mksetup
