/*
 * Checks the bytes that win::EncodeShellLink produces, along with the paths from RelativeLinkPath
 * and the times from FileTimeToFatDateTime. U16 and U32 read little-endian fields at fixed header
 * offsets; LayoutOf follows the header flags to the parts of varying size, and StringsOf goes on
 * from there to the last byte of the link. FullLink supplies a filled-in input that several tests
 * alter in a field or two. The last test writes links to temporary files and compares what the
 * lnkinfo tool reports, and is skipped where that tool does not run.
 */
#include "platform/shelllink_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads through at(), so a link that is too short throws and fails the test instead of reading
// past the end. Bytes 81 8A 7A 30 give 0x307A8A81.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before its shift: a plain uint8_t promotes to int, and a
  // value of 0x80 or more would run into the sign bit.
  return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
         (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
std::uint16_t U16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// Plain iterator arithmetic without the check that at() makes: at + n must not pass the end of b.
Bytes Slice(const Bytes& b, std::size_t at, std::size_t n) {
  return Bytes(b.begin() + at, b.begin() + at + n);
}

// FILETIME counts 100 ns ticks from 1601, and 11644473600 is the number of seconds from there to
// 1970. The tick count needs 64 bits and is split into halves, low one first.
win::FILETIME TimeOf(long long unixSeconds) {
  const unsigned long long ticks = (unixSeconds + 11644473600LL) * 10000000ULL;
  return {static_cast<win::DWORD>(ticks), static_cast<win::DWORD>(ticks >> 32)};
}

// Where the parts of an encoded link start.
struct Layout {
  // For idList and linkInfo, 0 means the part is absent, which is unambiguous because the header
  // occupies offset 0. stringData gets a value even when no string follows.
  std::size_t idList = 0, linkInfo = 0, stringData = 0;
};
Layout LayoutOf(const Bytes& link) {
  Layout l;
  // The variable parts start right after the header, whose length of 0x4C is also its first field.
  // A part whose flag is clear takes no bytes at all, so each offset depends on the flags before
  // it.
  std::size_t at = 0x4C;
  const std::uint32_t flags = U32(link, 0x14);
  if (flags & win::SLDF_HAS_ID_LIST) {
    l.idList = at;
    // The size in front of the ID list does not count its own two bytes, so they are added here.
    // The LinkInfo size below includes its own field and is added as it is.
    at += 2 + U16(link, at);
  }
  if (flags & win::SLDF_HAS_LINK_INFO) {
    l.linkInfo = at;
    at += U32(link, at);
  }
  l.stringData = at;
  return l;
}

// The StringData entries in their order, as UTF-16.
std::vector<std::u16string> StringsOf(const Bytes& link) {
  std::vector<std::u16string> strings;
  std::size_t at = LayoutOf(link).stringData;
  const std::uint32_t flags = U32(link, 0x14);
  // Doubling the bit visits name, relative path, working directory, arguments and icon location,
  // which is also the order of the entries in the file. Nothing in an entry says which one it is;
  // only the flags do.
  for (std::uint32_t bit = win::SLDF_HAS_NAME; bit <= win::SLDF_HAS_ICONLOCATION; bit <<= 1) {
    if (!(flags & bit) || bit == 0x80) continue;
    // The count is in UTF-16 units and no terminator is stored: "App" takes 2 + 2 * 3 = 8 bytes.
    const std::size_t count = U16(link, at);
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i)
      s += static_cast<char16_t>(U16(link, at + 2 + 2 * i));
    strings.push_back(s);
    at += 2 + 2 * count;
  }
  // Four zero bytes must follow the last string and end the link. Each test that calls StringsOf
  // therefore also checks that flags, counts and total length agree, since a wrong one moves this
  // position.
  EXPECT_EQ(U32(link, at), 0u) << "terminal block";
  EXPECT_EQ(at + 4, link.size());
  return strings;
}

// Base input that yields an ID list, a LinkInfo and four strings. It leaves relativePath and
// showCmd at their defaults; the header test relies on both.
win::ShellLinkData FullLink() {
  win::ShellLinkData d;
  d.targetPath = "C:\\App\\app.exe";
  d.arguments = "/run \"a b\"";
  d.workingDir = "C:\\App";
  d.iconLocation = "C:\\App\\icons.dll";
  d.iconIndex = 2;
  d.description = "App";
  d.hotkey = 0x0641;
  d.targetExists = true;
  d.targetAttributes = 0x21;
  d.targetSize = 4096;
  // The three times lie two seconds apart, so fields written in the wrong order give different low
  // words.
  d.targetCreation = TimeOf(946684800);
  d.targetAccess = TimeOf(946684802);
  d.targetWrite = TimeOf(946684804);
  d.volumeSerial = 0x12345678;
  d.volumeLabel = "SYSTEM";
  win::LinkPathItem dir;
  dir.longName = "App";
  dir.isDirectory = true;
  dir.attributes = 0x10;
  win::LinkPathItem file;
  file.longName = "app.exe";
  file.attributes = 0x21;
  file.fileSize = 4096;
  // One item for each path component below the drive, outermost folder first. The drive itself is
  // not listed here, and must match targetPath by hand if the path is changed.
  d.pathItems = {dir, file};
  return d;
}

TEST(ShellLinkFormat, HeaderCarriesTargetFactsIconHotkeyAndShowCommand) {
  const Bytes link = win::EncodeShellLink(FullLink());
  EXPECT_EQ(U32(link, 0), 0x4Cu);
  // The class ID 00021401-0000-0000-C000-000000000046 as stored: its first three groups are
  // little-endian, the last eight bytes stand in written order.
  const Bytes clsid = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  EXPECT_EQ(Slice(link, 4, 16), clsid);
  EXPECT_EQ(U32(link, 0x14), 0xF7u);  // ID list, link info, name, dir, args, icon, Unicode
  EXPECT_EQ(U32(link, 0x18), 0x21u);
  // Creation, access and write time follow each other from 0x1C in steps of eight bytes, low half
  // first.
  const win::FILETIME c = TimeOf(946684800), a = TimeOf(946684802), w = TimeOf(946684804);
  EXPECT_EQ(U32(link, 0x1C), c.dwLowDateTime);
  EXPECT_EQ(U32(link, 0x20), c.dwHighDateTime);
  EXPECT_EQ(U32(link, 0x24), a.dwLowDateTime);
  EXPECT_EQ(U32(link, 0x2C), w.dwLowDateTime);
  EXPECT_EQ(U32(link, 0x34), 4096u);
  EXPECT_EQ(U32(link, 0x38), 2u);
  EXPECT_EQ(U32(link, 0x3C), 1u);
  EXPECT_EQ(U16(link, 0x40), 0x0641u);
  // Ten zero bytes fill the header from 0x42 up to its end at 0x4C.
  EXPECT_EQ(Slice(link, 0x42, 10), Bytes(10, 0));
  EXPECT_EQ(StringsOf(link), (std::vector<std::u16string>{u"App", u"C:\\App", u"/run \"a b\"",
                                                          u"C:\\App\\icons.dll"}));
}

TEST(ShellLinkFormat, StoredShowCommands) {
  // 1, 3 and 7 are stored as given, the minimising commands 2 and 6 become 7, and the other values
  // tried fall back to 1.
  const std::pair<int, std::uint32_t> cases[] = {{1, 1}, {3, 3}, {7, 7}, {2, 7},
                                                 {6, 7}, {0, 1}, {5, 1}, {10, 1}};
  for (auto [given, stored] : cases) {
    win::ShellLinkData d = FullLink();
    d.showCmd = given;
    EXPECT_EQ(U32(win::EncodeShellLink(d), 0x3C), stored) << given;
  }
}

TEST(ShellLinkFormat, MissingTargetLeavesItsFactsZero) {
  win::ShellLinkData d = FullLink();
  d.targetExists = false;
  const Bytes link = win::EncodeShellLink(d);
  // The range is 4 + 3 * 8 + 4 = 32 bytes. FullLink still supplies nonzero values for these
  // fields, so the zeros show that targetExists alone decides whether they are written.
  EXPECT_EQ(Slice(link, 0x18, 0x20), Bytes(0x20, 0));  // attributes, three times, size
}

// The complete sample of the Shell Link specification: a link to C:\test\a.txt with the
// relative path .\a.txt and the working directory C:\test, on a fixed drive with serial
// 307A8A81 and an empty label. Its LinkInfo and StringData are given there byte for byte.
TEST(ShellLinkFormat, PublishedSampleLinkToCTestATxt) {
  win::ShellLinkData d;
  d.targetPath = "C:\\test\\a.txt";
  d.relativePath = win::RelativeLinkPath("C:\\test\\a.lnk", d.targetPath);
  d.workingDir = "C:\\test";
  d.targetExists = true;
  d.targetAttributes = 0x20;
  d.volumeSerial = 0x307A8A81;
  win::LinkPathItem dir, file;
  dir.longName = "test";
  dir.isDirectory = true;
  dir.attributes = 0x10;
  file.longName = "a.txt";
  file.attributes = 0x20;
  d.pathItems = {dir, file};
  const Bytes link = win::EncodeShellLink(d);

  // 0x9B is ID list 0x01, LinkInfo 0x02, relative path 0x08, working directory 0x10 and Unicode
  // 0x80. The mask limits the comparison to the low 16 flags.
  EXPECT_EQ(U32(link, 0x14) & 0xFFFF, 0x009Bu);  // the sample adds only EnableTargetMetadata
  EXPECT_EQ(U32(link, 0x18), 0x20u);
  EXPECT_EQ(U32(link, 0x3C), 1u);

  const Layout layout = LayoutOf(link);
  // The offsets count from the start of LinkInfo and add up: header 0x1C, plus 0x11 for the
  // VolumeID gives 0x2D, plus 14 for the path with its NUL gives 0x3B, plus the empty suffix's NUL
  // gives the size 0x3C. The label offset 0x10 points at the single zero that ends the VolumeID.
  const Bytes linkInfo = {
      0x3C, 0,   0,    0,   0x1C, 0,   0,   0,    0x01, 0,    0,    0,  // size, header size,
                                                                        // VolumeIDAndLocalBasePath
      0x1C, 0,   0,    0,   0x2D, 0,   0,   0,    0,    0,    0,    0,    0x3B, 0, 0, 0,  // offsets
      0x11, 0,   0,    0,   0x03, 0,   0,   0,    0x81, 0x8A, 0x7A, 0x30, 0x10, 0, 0, 0,
      0,                                                                            // VolumeID
      'C',  ':', '\\', 't', 'e',  's', 't', '\\', 'a',  '.',  't',  'x',  't',  0,  // LocalBasePath
      0};                                                                           // suffix
  EXPECT_EQ(Slice(link, layout.linkInfo, linkInfo.size()), linkInfo);
  EXPECT_EQ(StringsOf(link), (std::vector<std::u16string>{u".\\a.txt", u"C:\\test"}));

  // The ID list: My Computer, the drive, then the folder and the file items.
  const std::size_t list = layout.idList;
  // The item's size 0x14 counts itself. Its last 16 bytes are the class ID
  // 20D04FE0-3AEA-1069-A2D8-08002B30309D, stored with the same mixed byte order as the one in the
  // header.
  const Bytes myComputer = {0x14, 0,    0x1F, 0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A,
                            0x69, 0x10, 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
  EXPECT_EQ(Slice(link, list + 2, 20), myComputer);
  Bytes drive = {0x19, 0, 0x2F, 'C', ':', '\\'};
  // The drive item has a fixed size of 0x19 = 25 bytes, so the short root text is padded with
  // zeros.
  drive.resize(25, 0);
  EXPECT_EQ(Slice(link, list + 22, 25), drive);
  std::size_t at = list + 2 + 20 + 25;
  const std::pair<std::uint8_t, std::string> items[] = {{0x31, "test"}, {0x32, "a.txt"}};
  // Each item starts with its own size, which leads to the next one. The type is at offset 2 and
  // the name, read up to its NUL, at offset 14.
  for (const auto& [type, name] : items) {
    EXPECT_EQ(link.at(at + 2), type) << name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&link.at(at + 14))), name);
    at += U16(link, at);
  }
  EXPECT_EQ(U16(link, at), 0u) << "TerminalID";
  // The two-byte terminator must end exactly where LinkInfo begins, which checks the list's total
  // size against the sum of its items.
  EXPECT_EQ(at + 2, layout.linkInfo);
}

TEST(ShellLinkFormat, UncTargetHasANetworkLinkInfoAndNoIdList) {
  win::ShellLinkData d;
  d.targetPath = "\\\\SERVER\\Share\\dir\\app.exe";
  const Bytes link = win::EncodeShellLink(d);
  EXPECT_EQ(U32(link, 0x14), 0x82u);  // LinkInfo, Unicode
  // Offsets 12, 20 and 24 in LinkInfo locate the VolumeID, the network part and the path suffix,
  // again counted from its start. A share has no VolumeID, hence the 0 at offset 12.
  const std::size_t info = LayoutOf(link).linkInfo;
  EXPECT_EQ(U32(link, info + 8), 0x2u);  // CommonNetworkRelativeLinkAndPathSuffix
  EXPECT_EQ(U32(link, info + 12), 0u);
  const std::size_t cnrl = info + U32(link, info + 20);
  // This offset counts from the network part, not from LinkInfo. The share name there and the
  // suffix, joined by a backslash, make up the target.
  EXPECT_EQ(U32(link, cnrl + 8), 0x14u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&link.at(cnrl + 0x14))), "\\\\SERVER\\Share");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&link.at(info + U32(link, info + 24)))),
            "dir\\app.exe");
}

TEST(ShellLinkFormat, TargetWithoutRootIsKeptAsRelativePath) {
  win::ShellLinkData d;
  d.targetPath = "notepad.exe";
  const Bytes link = win::EncodeShellLink(d);
  // With neither a drive nor a share there is no ID list and no LinkInfo, so the relative path
  // string is the only place that holds the target.
  EXPECT_EQ(U32(link, 0x14), 0x88u);  // relative path, Unicode
  EXPECT_EQ(StringsOf(link), std::vector<std::u16string>{u"notepad.exe"});
}

TEST(ShellLinkFormat, TextsAreStoredAsUtf16FromCodePage936) {
  win::ShellLinkData d = FullLink();
  d.description = win::Utf8ToAnsi("示例程序");
  // An empty text clears its flag and leaves no entry, so three strings come back rather than four
  // with an empty one.
  d.arguments = "";
  EXPECT_EQ(StringsOf(win::EncodeShellLink(d)),
            (std::vector<std::u16string>{u"示例程序", u"C:\\App", u"C:\\App\\icons.dll"}));
}

TEST(ShellLinkFormat, RelativeLinkPath) {
  // Leading folders shared by link and target are dropped without regard to case, and each link
  // folder left over becomes "..\". C:\Menu\Group against C:\App\bin shares only the drive, which
  // gives two steps up. If none is left over the path starts with ".\". A different drive or
  // share, or a target without a root, gives "".
  struct Case {
    const char* link;
    const char* target;
    const char* relative;
  } cases[] = {
      {"C:\\test\\a.lnk", "C:\\test\\a.txt", ".\\a.txt"},
      {"C:\\a.lnk", "C:\\a.txt", ".\\a.txt"},
      {"C:\\Menu\\Group\\x.lnk", "C:\\App\\bin\\x.exe", "..\\..\\App\\bin\\x.exe"},
      {"c:\\APP\\x.lnk", "C:\\app\\sub\\x.exe", ".\\sub\\x.exe"},
      {"C:\\App\\Sub\\x.lnk", "C:\\App\\x.exe", "..\\x.exe"},
      {"D:\\x.lnk", "C:\\x.exe", ""},
      {"\\\\S\\A\\x.lnk", "\\\\S\\A\\d\\x.exe", ".\\d\\x.exe"},
      {"\\\\S\\A\\x.lnk", "\\\\S\\B\\x.exe", ""},
      {"C:\\x.lnk", "x.exe", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::RelativeLinkPath(c.link, c.target), c.relative) << c.link << " " << c.target;
}

TEST(ShellLinkFormat, FatDateTimeOfShellItems) {
  // The date is in the low word and the time in the high word. For 2020-02-29 13:45:31 the date is
  // 40 << 9 | 2 << 5 | 29 = 0x505D, with years from 1980, and the time is 13 << 11 | 45 << 5 | 15
  // = 0x6DAF, the seconds halved and rounded down. Seven bits of year end at 2107; times outside
  // the range give 0.
  struct Case {
    long long unixSeconds;
    std::uint32_t fat;
  } cases[] = {
      {946684800, 0x00002821},   // 2000-01-01 00:00:00
      {1582983931, 0x6DAF505D},  // 2020-02-29 13:45:31 (two-second steps)
      {315532800, 0x00000021},   // 1980-01-01, the first FAT day
      {315532799, 0},            // before it
      {4354819198, 0xBF7DFF9F},  // 2107-12-31 23:59:58, the last
      {4354819200, 0},           // after it
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::FileTimeToFatDateTime(TimeOf(c.unixSeconds)), c.fat) << c.unixSeconds;
  EXPECT_EQ(win::FileTimeToFatDateTime(win::FILETIME{}), 0u);
}

// lnkinfo (liblnk-utils) is the independent reader of the links made here.
bool HaveLnkinfo() {
  return std::system("lnkinfo -V >/dev/null 2>&1") == 0;
}

// The "Key : value" lines of lnkinfo's report (the first of each key).
std::map<std::string, std::string> Lnkinfo(const std::string& path) {
  // The path is placed between single quotes for the shell, so it must not contain one itself.
  const std::string command = "lnkinfo -c windows-936 '" + path + "' 2>&1";
  // pclose runs on every way out. If popen fails the loop is skipped and the map stays empty,
  // which the caller sees as an unreadable link.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::map<std::string, std::string> fields;
  std::array<char, 4096> buffer;
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
    std::string line = buffer.data();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const std::size_t colon = line.find(": ");
    // Only lines indented by a tab hold fields; headings and messages are passed over. "\tFile
    // size\t\t: 4096 bytes" becomes the key "File size" and the value "4096 bytes".
    if (line.empty() || line[0] != '\t' || colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of("\t "));
    key.erase(key.find_last_not_of("\t ") + 1);
    fields.emplace(key, line.substr(colon + 2));
  }
  return fields;
}

std::string WriteTemp(const Bytes& bytes, const std::string& name) {
  const std::string path = testing::TempDir() + "/" + name;
  // The stream is a temporary that is flushed and closed at the end of this statement, so the file
  // is complete before lnkinfo opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

TEST(ShellLinkFormat, LnkinfoReadsWhatTheEncoderWrites) {
  if (!HaveLnkinfo()) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  struct Case {
    const char* name;
    win::ShellLinkData data;
    std::map<std::string, std::string> expected;  // UTF-8; "" means absent
  };
  // Texts go in as code page 936 and are expected back as UTF-8, which covers both the UTF-16
  // strings and the single-byte ones. Target path and path items are replaced together so that
  // they still name the same file.
  win::ShellLinkData chinese = FullLink();
  chinese.targetPath = win::Utf8ToAnsi("C:\\程序\\应用.exe");
  chinese.description = win::Utf8ToAnsi("应用程序");
  chinese.arguments = win::Utf8ToAnsi("/文件 \"甲 乙\"");
  chinese.workingDir = win::Utf8ToAnsi("C:\\程序");
  chinese.iconLocation = win::Utf8ToAnsi("C:\\程序\\图标.ico");
  chinese.volumeLabel = win::Utf8ToAnsi("系统");
  chinese.pathItems[0].longName = win::Utf8ToAnsi("程序");
  chinese.pathItems[1].longName = win::Utf8ToAnsi("应用.exe");
  win::ShellLinkData bare;
  bare.targetPath = "C:\\App\\app.exe";
  bare.description = "App";
  win::ShellLinkData unc;
  unc.targetPath = "\\\\SERVER\\Share\\dir\\app.exe";
  unc.workingDir = "\\\\SERVER\\Share\\dir";
  win::ShellLinkData relative;
  relative.targetPath = "notepad.exe";
  relative.arguments = "readme.txt";

  const Case cases[] = {
      {"full",
       FullLink(),
       {{"Local path", "C:\\App\\app.exe"},
        {"Description", "App"},
        {"Working directory", "C:\\App"},
        {"Command line arguments", "/run \"a b\""},
        {"Icon location", "C:\\App\\icons.dll"},
        {"Icon index", "2"},
        {"File size", "4096 bytes"},
        {"Drive type", "Fixed (3)"},
        {"Drive serial number", "0x12345678"},
        {"Volume label", "SYSTEM"}}},
      {"chinese",
       chinese,
       {{"Local path", "C:\\程序\\应用.exe"},
        {"Description", "应用程序"},
        {"Working directory", "C:\\程序"},
        {"Command line arguments", "/文件 \"甲 乙\""},
        {"Icon location", "C:\\程序\\图标.ico"},
        {"Volume label", "系统"}}},
      {"bare",
       bare,
       {{"Local path", "C:\\App\\app.exe"},
        {"Description", "App"},
        {"Working directory", ""},
        {"Command line arguments", ""},
        {"Icon location", ""}}},
      {"unc",
       unc,
       {{"Network path", "\\\\SERVER\\Share\\dir\\app.exe"},
        {"Working directory", "\\\\SERVER\\Share\\dir"},
        {"Local path", ""}}},
      {"relative",
       relative,
       {{"Relative path", "notepad.exe"}, {"Command line arguments", "readme.txt"}}},
  };
  for (const Case& c : cases) {
    const std::string path =
        WriteTemp(win::EncodeShellLink(c.data), std::string("encoded_") + c.name + ".lnk");
    const std::map<std::string, std::string> fields = Lnkinfo(path);
    // The size line is expected even for links that set no size, so it serves as the sign that
    // lnkinfo read the link. Without this check, entries expected to be absent would pass on an
    // empty report.
    ASSERT_TRUE(fields.count("File size")) << c.name << ": lnkinfo could not read the link";
    for (const auto& [key, value] : c.expected) {
      const auto found = fields.find(key);
      if (value.empty()) {
        EXPECT_EQ(found, fields.end()) << c.name << ": " << key;
      } else {
        ASSERT_NE(found, fields.end()) << c.name << ": " << key;
        EXPECT_EQ(found->second, value) << c.name << ": " << key;
      }
    }
  }
}

}  // namespace
