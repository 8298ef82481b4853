/*
 * Turns a ShellLinkData into the bytes of a .lnk file: a fixed header, then the optional parts its
 * flags announce, then a closing zero block. Writer collects the bytes, and the Write functions
 * append one part each, filling in sizes and offsets once they are known. Paths go into the item
 * list and link info in the code page, while the counted strings are UTF-16. A part too large for
 * its 16-bit size or count throws std::length_error, so no bytes are returned. RelativeLinkPath
 * and FileTimeToFatDateTime work on their own, the first for callers that fill in relativePath,
 * the second for the file items.
 */
#include "platform/shell32/shelllink_format.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"

namespace win {

namespace {

// Appends numbers low byte first. A size or offset not yet known is written as zero and its
// position remembered; the Patch functions later overwrite those bytes, which must already exist.
class Writer {
 public:
  std::vector<std::uint8_t> bytes;

  std::size_t Size() const { return bytes.size(); }
  void U8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(DWORD v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Time(const FILETIME& t) {
    U32(t.dwLowDateTime);
    U32(t.dwHighDateTime);
  }
  void Raw(const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
  void AnsiZ(const std::string& s) {
    Raw(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    U8(0);
  }
  void Utf16(const std::u16string& s) {
    for (char16_t c : s)
      U16(c);
  }
  void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  // A 16-bit size field: a size it cannot hold is refused, never written wrapped.
  void PatchSize16(std::size_t at, std::size_t v) {
    if (v > 0xFFFF) throw std::length_error("a shell link part is too large for its size field");
    PatchU16(at, static_cast<unsigned>(v));
  }
  void PatchU16(std::size_t at, unsigned v) {
    bytes[at] = v & 0xFF;
    bytes[at + 1] = (v >> 8) & 0xFF;
  }
  void PatchU32(std::size_t at, DWORD v) {
    PatchU16(at, v & 0xFFFF);
    PatchU16(at + 2, v >> 16);
  }
};

// {00021401-0000-0000-C000-000000000046} in its stored byte order.
const std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// My Computer, {20D04FE0-3AEA-1069-A2D8-08002B30309D}, as the root shell item holds it.
const std::uint8_t kMyComputer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                      0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

bool IsDrivePath(const std::string& p) {
  return p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
         p[2] == '\\';
}
bool IsUncPath(const std::string& p) {
  return p.size() > 2 && p[0] == '\\' && p[1] == '\\';
}

std::u16string Fitting(const std::string& ansi) {
  std::u16string s = AnsiToUtf16(ansi);
  if (s.size() > kMaxLinkStringUnits)
    throw std::length_error("a shell link text is too long for its count");
  return s;
}

// Links store 1, 3 or 7; the minimised commands become 7 and anything else normal.
DWORD StoredShowCommand(int showCmd) {
  switch (showCmd) {
    case 3:  // SW_SHOWMAXIMIZED
      return 3;
    case 2:  // SW_SHOWMINIMIZED
    case 6:  // SW_MINIMIZE
    case 7:  // SW_SHOWMINNOACTIVE
      return 7;
    default:
      return 1;
  }
}

// A file entry shell item: the 8.3 name in the code page, then the extension block
// (0xBEEF0004, version 3) with the creation and access times and the long UTF-16 name.
void WriteFileItem(Writer& w, const LinkPathItem& item) {
  const std::size_t start = w.Size();
  w.U16(0);  // size, patched below
  w.U8(item.isDirectory ? 0x31 : 0x32);
  w.U8(0);
  w.U32(item.isDirectory ? 0 : item.fileSize);
  w.U32(FileTimeToFatDateTime(item.writeTime));
  w.U16(item.attributes & 0xFFFF);
  w.AnsiZ(item.shortName.empty() ? item.longName : item.shortName);
  // Pads so that the extension block starts at an even offset: 14 bytes of fields and "AB.TXT"
  // with its NUL make 21, so one zero brings it to 22.
  if ((w.Size() - start) % 2) w.U8(0);
  const std::size_t ext = w.Size();
  const std::u16string longName = Fitting(item.longName);
  w.U16(0);  // extension size, patched below
  w.U16(3);
  w.U32(0xBEEF0004);
  w.U32(FileTimeToFatDateTime(item.creationTime));
  w.U32(FileTimeToFatDateTime(item.accessTime));
  w.U16(0x14);  // where the long name starts in the block
  w.U16(0);     // no localised name follows the long name
  w.Utf16(longName);
  w.U16(0);
  // The item's last two bytes tell where its extension block starts. They go in before the patches
  // because both sizes count them.
  w.U16(static_cast<unsigned>(ext - start));
  w.PatchSize16(ext, w.Size() - ext);
  w.PatchSize16(start, w.Size() - start);
}

void WriteIdList(Writer& w, const ShellLinkData& link) {
  const std::size_t start = w.Size();
  w.U16(0);  // IDListSize, patched below
  // 0x14 is this item's whole size: 2 + 1 + 1 + 16 = 20 bytes. The drive item's 0x19 is likewise 2
  // + 1 + 22 = 25.
  w.U16(0x14);
  w.U8(0x1F);
  w.U8(0x50);
  w.Raw(kMyComputer, sizeof kMyComputer);
  w.U16(0x19);  // the drive item: "C:\" in a 22-byte field
  w.U8(0x2F);
  const std::string root = link.targetPath.substr(0, 3);
  w.AnsiZ(root);
  w.Zeros(22 - root.size() - 1);
  for (const LinkPathItem& item : link.pathItems)
    WriteFileItem(w, item);
  w.U16(0);  // TerminalID
  // The size leaves out its own two bytes but counts the terminator: with no path items it is 20 +
  // 25 + 2 = 47. A path whose items together pass 0xFFFF bytes is refused here.
  w.PatchSize16(start, w.Size() - start - 2);
}

void WriteLinkInfo(Writer& w, const ShellLinkData& link) {
  const std::size_t start = w.Size();
  const bool local = IsDrivePath(link.targetPath);
  w.U32(0);     // LinkInfoSize, patched below
  w.U32(0x1C);  // LinkInfoHeaderSize: no Unicode offsets
  w.U32(local ? 0x1 : 0x2);
  // Four offset slots, counted from the start of this structure rather than of the file. The slots
  // of the kind not written, local or network, stay zero.
  const std::size_t offsets = w.Size();
  w.Zeros(16);  // VolumeID, LocalBasePath, CommonNetworkRelativeLink, CommonPathSuffix
  std::string suffix;
  if (local) {
    w.PatchU32(offsets, static_cast<DWORD>(w.Size() - start));
    const std::size_t volume = w.Size();
    w.U32(0);
    w.U32(link.driveType);
    w.U32(link.volumeSerial);
    w.U32(0x10);
    w.AnsiZ(link.volumeLabel);
    w.PatchU32(volume, static_cast<DWORD>(w.Size() - volume));
    // The path follows the volume block: with an empty label that block is 16 + 1 bytes, so the
    // path's offset is 28 + 17 = 45.
    w.PatchU32(offsets + 4, static_cast<DWORD>(w.Size() - start));
    w.AnsiZ(link.targetPath);
  } else {
    // \\server\share is the net name, the rest of the path the common path suffix.
    std::size_t cut = FindChar936(link.targetPath, '\\', 2);
    cut = cut == std::string::npos ? cut : FindChar936(link.targetPath, '\\', cut + 1);
    // For \\srv\pub\docs\a.txt the second search stops at index 9, giving the net name \\srv\pub
    // and the suffix docs\a.txt. Without a second separator cut is npos: the whole path is the net
    // name and the suffix is empty.
    const std::string netName = link.targetPath.substr(0, cut);
    if (cut != std::string::npos) suffix = link.targetPath.substr(cut + 1);
    w.PatchU32(offsets + 8, static_cast<DWORD>(w.Size() - start));
    const std::size_t cnrl = w.Size();
    w.U32(0);
    w.U32(0x2);  // ValidNetType
    w.U32(0x14);
    w.U32(0);
    w.U32(0x00020000);  // WNNC_NET_LANMAN
    w.AnsiZ(netName);
    w.PatchU32(cnrl, static_cast<DWORD>(w.Size() - cnrl));
  }
  w.PatchU32(offsets + 12, static_cast<DWORD>(w.Size() - start));
  w.AnsiZ(suffix);
  w.PatchU32(start, static_cast<DWORD>(w.Size() - start));
}

void WriteString(Writer& w, const std::string& ansi) {
  const std::u16string s = Fitting(ansi);
  // The count is in UTF-16 units, not bytes, and no NUL follows: "ab" is stored as 02 00 61 00 62
  // 00.
  w.U16(static_cast<unsigned>(s.size()));
  w.Utf16(s);
}

}  // namespace

std::vector<std::uint8_t> EncodeShellLink(const ShellLinkData& link) {
  const bool located = IsDrivePath(link.targetPath) || IsUncPath(link.targetPath);
  std::string relative = link.relativePath;
  // A target such as "notepad.exe", neither a drive nor a network path, gets no item list or link
  // info, so the relative path is what carries it.
  if (!located && relative.empty()) relative = link.targetPath;

  DWORD flags = SLDF_UNICODE;
  if (located && IsDrivePath(link.targetPath)) flags |= SLDF_HAS_ID_LIST;
  if (located) flags |= SLDF_HAS_LINK_INFO;
  if (!link.description.empty()) flags |= SLDF_HAS_NAME;
  if (!relative.empty()) flags |= SLDF_HAS_RELPATH;
  if (!link.workingDir.empty()) flags |= SLDF_HAS_WORKINGDIR;
  if (!link.arguments.empty()) flags |= SLDF_HAS_ARGS;
  if (!link.iconLocation.empty()) flags |= SLDF_HAS_ICONLOCATION;

  Writer w;
  w.U32(0x4C);
  w.Raw(kLinkClsid, sizeof kLinkClsid);
  w.U32(flags);
  w.U32(link.targetExists ? link.targetAttributes : 0);
  const FILETIME none;
  w.Time(link.targetExists ? link.targetCreation : none);
  w.Time(link.targetExists ? link.targetAccess : none);
  w.Time(link.targetExists ? link.targetWrite : none);
  w.U32(link.targetExists ? link.targetSize : 0);
  w.U32(static_cast<DWORD>(link.iconIndex));
  w.U32(StoredShowCommand(link.showCmd));
  w.U16(link.hotkey);
  w.Zeros(2 + 4 + 4);

  // The parts bear no tags, so a reader finds them by the flags and this fixed order. Each test
  // must match the flag set above, or what follows is misread.
  if (flags & SLDF_HAS_ID_LIST) WriteIdList(w, link);
  if (flags & SLDF_HAS_LINK_INFO) WriteLinkInfo(w, link);
  if (flags & SLDF_HAS_NAME) WriteString(w, link.description);
  if (flags & SLDF_HAS_RELPATH) WriteString(w, relative);
  if (flags & SLDF_HAS_WORKINGDIR) WriteString(w, link.workingDir);
  if (flags & SLDF_HAS_ARGS) WriteString(w, link.arguments);
  if (flags & SLDF_HAS_ICONLOCATION) WriteString(w, link.iconLocation);
  w.U32(0);  // TerminalBlock of ExtraData
  return std::move(w.bytes);
}

namespace {

// Steps by whole characters, so a backslash value in the second byte of a double-byte character
// does not split a name. Empty parts are dropped: \\srv\pub\a gives srv, pub and a.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0, next = 0; i < path.size(); i = next) {
    next = NextChar936(path, i);
    if (path[i] == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.append(path, i, next - i);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// ASCII case folding only: machine names compare without regard to case, and folding the
// trail bytes of double-byte characters is what the system's path functions do too.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Returns "" when no relative path exists. From C:\Menu\Apps\x.lnk to C:\Tools\a.exe just C: is
// shared, so two folders are climbed: ..\..\Tools\a.exe. From C:\Tools\x.lnk the result is
// .\a.exe.
std::string RelativeLinkPath(const std::string& linkFile, const std::string& target) {
  if (!(IsDrivePath(linkFile) && IsDrivePath(target)) &&
      !(IsUncPath(linkFile) && IsUncPath(target)))
    return "";
  std::vector<std::string> from = SplitPath(linkFile);
  const std::vector<std::string> to = SplitPath(target);
  if (from.empty() || to.empty()) return "";
  from.pop_back();  // the link file's own name
  // Drive letters, or server and share, must agree.
  const std::size_t rootParts = IsUncPath(target) ? 2 : 1;
  if (from.size() < rootParts || to.size() < rootParts) return "";
  for (std::size_t i = 0; i < rootParts; ++i)
    if (!SameName(from[i], to[i])) return "";
  std::size_t common = rootParts;
  // The target's last part is kept out of the match so that its name stays in the result: from
  // C:\Tools\x.lnk to C:\Tools gives ..\Tools.
  while (common < from.size() && common < to.size() - 1 && SameName(from[common], to[common]))
    ++common;
  std::string result;
  if (common == from.size()) result = ".\\";
  for (std::size_t i = common; i < from.size(); ++i)
    result += "..\\";
  for (std::size_t i = common; i < to.size(); ++i) {
    result += to[i];
    if (i + 1 < to.size()) result += '\\';
  }
  return result;
}

DWORD FileTimeToFatDateTime(const FILETIME& time) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (ticks == 0) return 0;
  // 100 ns ticks since 1601-01-01 to seconds since 1970-01-01.
  const std::int64_t unixSeconds = static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
  // Rounds down before 1970 as well, so secs stays within 0 to 86399: -1 second is day -1, second
  // 86399.
  std::int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
  const std::int64_t secs = unixSeconds - days * 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  days += 719468;
  // Days now count from 0000-03-01, in eras of 400 years or 146097 days. Starting the year in
  // March puts the leap day at its end.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // For 2000-01-01 days is 730425, so era is 4, doe 146037, yoe 399 and doy 306; mp 10 then gives
  // day 1, month 1, and the year 399 + 1600 + 1 = 2000.
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  // The year has seven bits counted from 1980, so 2107 is the last that fits; dates outside give
  // 0, as an unset time does.
  if (year < 1980 || year > 2107) return 0;
  const DWORD date = static_cast<DWORD>(((year - 1980) << 9) | (month << 5) | day);
  // Seconds are halved to fit five bits: 13:45:30 becomes 13 << 11 | 45 << 5 | 15 = 0x6DAF. The
  // date takes the low half of the result and the time the high half.
  const DWORD clock =
      static_cast<DWORD>(((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2));
  return date | (clock << 16);
}

}  // namespace win
