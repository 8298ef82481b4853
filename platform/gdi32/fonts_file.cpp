// Recognising font files: TrueType/OpenType fonts and collections (with the face name from
// the 'name' table), .FON resource libraries (MZ with an NE header and FONT resources) and
// bare .FNT bitmap fonts.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/codepage.h"
#include "platform/gdi32/fonts.h"
#include "platform/host/file.h"

namespace win {

namespace {

// Reads numbers at offsets of a file; a read past the end yields false. The reads go through a
// window of the file, so that the many small numbers of a font's tables (a name record is six
// of them) cost no system call each.
class FileBytes {
 public:
  explicit FileBytes(const std::string& host) {
    host::FileStatus status;
    if (file_.Open(host, host::OpenMode()) == 0 && file_.Status(status) == 0)
      size_ = static_cast<std::uint64_t>(status.size);
  }
  std::uint64_t Size() const { return size_; }
  bool Read(std::uint64_t offset, std::size_t count, std::string& out) {
    if (offset > size_ || count > size_ - offset) return false;
    out.assign(count, '\0');
    return Copy(offset, out.data(), count);
  }
  // Unsigned numbers of n bytes, big-endian (TrueType) or little-endian (MZ, NE, FNT).
  bool Big(std::uint64_t offset, int n, std::uint32_t& value) {
    return Number(offset, n, true, value);
  }
  bool Little(std::uint64_t offset, int n, std::uint32_t& value) {
    return Number(offset, n, false, value);
  }

 private:
  static constexpr std::size_t kWindow = 4096;

  // Copies count bytes at offset (within the file's size) to out.
  bool Copy(std::uint64_t offset, char* out, std::size_t count) {
    std::size_t done = 0;
    if (count > kWindow) return file_.ReadAt(offset, out, count, done) == 0 && done == count;
    if (offset < windowAt_ || offset + count > windowAt_ + windowSize_) {
      windowAt_ = offset;
      windowSize_ = 0;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size_ - offset));
      if (file_.ReadAt(offset, window_, want, done) != 0 || done < count) return false;
      windowSize_ = done;
    }
    std::memcpy(out, window_ + (offset - windowAt_), count);
    return true;
  }

  bool Number(std::uint64_t offset, int n, bool big, std::uint32_t& value) {
    const auto count = static_cast<std::size_t>(n);
    char bytes[4];
    if (count > sizeof bytes || offset > size_ || count > size_ - offset ||
        !Copy(offset, bytes, count))
      return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i)
      value = value << 8 | static_cast<unsigned char>(bytes[big ? i : count - 1 - i]);
    return true;
  }

  host::File file_;
  std::uint64_t size_ = 0;
  char window_[kWindow];
  std::uint64_t windowAt_ = 0;
  std::size_t windowSize_ = 0;
};

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf16BeToUtf8(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c =
        static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low =
          static_cast<unsigned char>(bytes[i + 2]) << 8 | static_cast<unsigned char>(bytes[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(c, out);
  }
  return out;
}

// The family name (name ID 1) of the sfnt font at offset: Windows' English name first, then
// any Windows (Unicode) name, then a Macintosh Roman one read as ASCII.
std::string SfntFace(FileBytes& file, std::uint64_t font) {
  std::uint32_t tables = 0;
  if (!file.Big(font + 4, 2, tables)) return "";
  std::uint32_t nameTable = 0;
  for (std::uint32_t i = 0; i < tables && nameTable == 0; ++i) {
    std::string tag;
    if (!file.Read(font + 12 + 16 * i, 4, tag)) return "";
    if (tag == "name" && !file.Big(font + 12 + 16 * i + 8, 4, nameTable)) return "";
  }
  std::uint32_t count = 0, strings = 0;
  if (nameTable == 0 || !file.Big(nameTable + 2, 2, count) || !file.Big(nameTable + 4, 2, strings))
    return "";
  int best = 0;
  std::string face;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = nameTable + 6 + 12 * std::uint64_t{i};
    std::uint32_t platform = 0, encoding = 0, language = 0, nameId = 0, length = 0, offset = 0;
    if (!file.Big(record, 2, platform) || !file.Big(record + 2, 2, encoding) ||
        !file.Big(record + 4, 2, language) || !file.Big(record + 6, 2, nameId) ||
        !file.Big(record + 8, 2, length) || !file.Big(record + 10, 2, offset))
      break;
    if (nameId != 1) continue;
    const bool unicode = platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10);
    const int rank = unicode ? (language == 0x409 ? 3 : 2) : platform == 1 && encoding == 0 ? 1 : 0;
    std::string bytes;
    if (rank <= best || !file.Read(nameTable + strings + offset, length, bytes)) continue;
    best = rank;
    if (unicode) {
      face = Utf16BeToUtf8(bytes);
    } else {
      face.clear();
      for (char c : bytes)
        if (static_cast<unsigned char>(c) < 0x80) face += c;
    }
  }
  return face;
}

bool IsSfnt(FileBytes& file, std::uint64_t font) {
  std::uint32_t version = 0, tables = 0;
  if (!file.Big(font, 4, version) || !file.Big(font + 4, 2, tables)) return false;
  const bool known = version == 0x00010000u || version == 0x4F54544Fu /* OTTO */ ||
                     version == 0x74727565u /* true */;
  return known && tables > 0 && font + 12 + 16 * std::uint64_t{tables} <= file.Size();
}

// The face of a bitmap font (dfFace, a zero-ended text in the font's code page).
std::string FntFace(FileBytes& file, std::uint64_t font) {
  std::uint32_t at = 0;
  std::string text;
  if (!file.Little(font + 0x69, 4, at) || at == 0) return "";
  file.Read(font + at, std::min<std::uint64_t>(64, file.Size() - std::min(file.Size(), font + at)),
            text);
  return AnsiToUtf8(text.substr(0, text.find('\0')));
}

// A bare .FNT: version 1.0, 2.0 or 3.0, and a size (dfSize) that fits the file.
int InspectFnt(FileBytes& file, std::string& face) {
  std::uint32_t version = 0, size = 0;
  if (!file.Little(0, 2, version) || !file.Little(2, 4, size)) return 0;
  if (version != 0x100 && version != 0x200 && version != 0x300) return 0;
  if (size < 0x76 || size > file.Size()) return 0;
  face = FntFace(file, 0);
  return 1;
}

// A .FON: the FONT resources (type 0x8008) in the NE resource table.
int InspectFon(FileBytes& file, std::string& face) {
  std::uint32_t ne = 0, signature = 0, table = 0, shift = 0;
  if (!file.Little(0x3C, 4, ne) || !file.Little(ne, 2, signature) || signature != 0x454E /* NE */ ||
      !file.Little(ne + 0x24, 2, table) || !file.Little(ne + table, 2, shift) || shift > 16)
    return 0;
  int fonts = 0;
  std::uint64_t at = ne + table + 2;
  for (int types = 0; types < 256; ++types) {
    std::uint32_t type = 0, count = 0;
    if (!file.Little(at, 2, type) || type == 0 || !file.Little(at + 2, 2, count)) break;
    if (type == 0x8008) {
      std::uint32_t offset = 0;
      if (fonts == 0 && count > 0 && file.Little(at + 8, 2, offset))
        face = FntFace(file, std::uint64_t{offset} << shift);
      fonts += static_cast<int>(count);
    }
    at += 8 + 12 * std::uint64_t{count};
  }
  return fonts;
}

}  // namespace

int InspectFontFile(const std::string& hostPath, std::string& face) {
  FileBytes file(hostPath);
  face.clear();
  std::string magic;
  if (!file.Read(0, 4, magic)) return 0;
  if (IsSfnt(file, 0)) {
    face = SfntFace(file, 0);
    return 1;
  }
  if (magic == "ttcf") {
    std::uint32_t count = 0, first = 0;
    if (!file.Big(8, 4, count) || count == 0 || count > 4096 ||
        12 + 4 * std::uint64_t{count} > file.Size() || !file.Big(12, 4, first) ||
        !IsSfnt(file, first))
      return 0;
    face = SfntFace(file, first);
    return static_cast<int>(count);
  }
  if (magic.compare(0, 2, "MZ") == 0) return InspectFon(file, face);
  return InspectFnt(file, face);
}

}  // namespace win
