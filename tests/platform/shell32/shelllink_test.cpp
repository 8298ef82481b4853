/*
 * Checks shell links at two levels: the encoder that turns a ShellLinkData into the bytes of a
 * .lnk file, and the COM object whose IShellLinkA setters fill a link that IPersistFile saves. The
 * byte tests read the flags in the header, step over the optional ID list and LinkInfo to find the
 * strings, and compare parts at fixed offsets. Where lnkinfo is installed, it reads encoded and
 * saved links as an independent judge. The object tests need COM initialised first, and those that
 * save files also need a machine with drives.
 */
#include "platform/shell32/shelllink.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/kernel32/paths.h"
#include "platform/shell32/shelllink_format.h"
#include "testsupport/lnkinfo.h"
#include "testsupport/machine_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, lowest first; at() throws when the link is too short. The top byte is cast
// before the shift because a value of 0x80 or more moved up by 24 bits does not fit a signed int.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
         (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
// Reads two bytes, lowest first: 41 06 gives 0x0641.
std::uint16_t U16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// Does no bounds check of its own, unlike U16 and U32: at + n must not exceed the size of b.
Bytes Slice(const Bytes& b, std::size_t at, std::size_t n) {
  return Bytes(b.begin() + at, b.begin() + at + n);
}

// A FILETIME counts 100 ns steps from 1601, which is 11644473600 seconds before the Unix epoch.
// Unix time 0 therefore becomes 116444736000000000 steps, split into a low and a high half.
win::FILETIME TimeOf(long long unixSeconds) {
  const unsigned long long ticks = (unixSeconds + 11644473600LL) * 10000000ULL;
  return {static_cast<win::DWORD>(ticks), static_cast<win::DWORD>(ticks >> 32)};
}

// Where the parts of an encoded link start.
struct Layout {
  // Zero means that the part is absent; no part can start there because the header takes the first
  // 0x4C bytes.
  std::size_t idList = 0, linkInfo = 0, stringData = 0;
};
Layout LayoutOf(const Bytes& link) {
  Layout l;
  std::size_t at = 0x4C;
  const std::uint32_t flags = U32(link, 0x14);
  // The size field of the ID list does not count its own two bytes, so they are added here. The
  // LinkInfo size below does count itself. Mixing the two up would shift all that follows.
  if (flags & win::SLDF_HAS_ID_LIST) {
    l.idList = at;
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
  // The flag bits are walked upwards from the name to the icon location, which is also the order
  // of the strings in the file. A clear bit means that the entry is missing altogether, not stored
  // empty.
  for (std::uint32_t bit = win::SLDF_HAS_NAME; bit <= win::SLDF_HAS_ICONLOCATION; bit <<= 1) {
    if (!(flags & bit) || bit == 0x80) continue;
    // An entry is a 16-bit count of UTF-16 units and then the units, with no ending zero. "App"
    // takes 2 + 2 * 3 = 8 bytes.
    const std::size_t count = U16(link, at);
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i)
      s += static_cast<char16_t>(U16(link, at + 2 + 2 * i));
    strings.push_back(s);
    at += 2 + 2 * count;
  }
  // After the last string come four zero bytes and then the end of the link. A wrong size in an
  // earlier part would make the walk miss this spot, so calling this helper also checks the sizes
  // before it.
  EXPECT_EQ(U32(link, at), 0u) << "terminal block";
  EXPECT_EQ(at + 4, link.size());
  return strings;
}

// The base case that many tests copy and then change. It sets no relative path, so that flag stays
// clear. The three times lie two seconds apart, so swapped fields would show.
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
  // The items start below the drive: the encoder puts the My Computer and drive items in front by
  // itself.
  d.pathItems = {dir, file};
  return d;
}

// A part beyond its field is refused, never written with a wrapped size: a deep target's
// ID list past 64 KB, one shell item past 64 KB, a text past 65535 UTF-16 units.
TEST(ShellLinkFormat, APartBeyondItsFieldIsRefused) {
  win::LinkPathItem deep;
  deep.longName = std::string(200, 'd');
  deep.isDirectory = true;
  win::ShellLinkData manyItems = FullLink();
  // The same item fits 100 times further down and is refused at 120, so the limit of the list's
  // 16-bit size lies between the two.
  manyItems.pathItems.assign(120, deep);  // about 120 * 440 bytes of shell items
  win::LinkPathItem huge;
  huge.longName = std::string(40000, 'h');
  win::ShellLinkData hugeItem = FullLink();
  hugeItem.pathItems = {huge};
  win::ShellLinkData longText = FullLink();
  // One unit more than the largest count a 16-bit field can hold; 0xFFFF units are accepted below.
  longText.arguments = std::string(0x10000, 'a');
  for (const win::ShellLinkData* d : {&manyItems, &hugeItem, &longText})
    EXPECT_THROW(win::EncodeShellLink(*d), std::length_error);
  // At the limits everything still fits.
  win::ShellLinkData fits = FullLink();
  fits.arguments = std::string(0xFFFF, 'a');
  fits.pathItems.assign(100, deep);
  const Bytes link = win::EncodeShellLink(fits);
  EXPECT_EQ(LayoutOf(link).linkInfo, 0x4Cu + 2 + U16(link, 0x4C));
  // Entry 2 holds the arguments, after the name and the working directory. StringsOf also confirms
  // that the walk over the large ID list ends at the end of the link.
  EXPECT_EQ(StringsOf(link)[2].size(), 0xFFFFu);
}

TEST(ShellLinkFormat, HeaderCarriesTargetFactsIconHotkeyAndShowCommand) {
  const Bytes link = win::EncodeShellLink(FullLink());
  EXPECT_EQ(U32(link, 0), 0x4Cu);
  const Bytes clsid = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  EXPECT_EQ(Slice(link, 4, 16), clsid);
  // The sum is 1 + 2 + 4 + 0x10 + 0x20 + 0x40 + 0x80. The missing 8 is the relative path, which
  // FullLink leaves unset.
  EXPECT_EQ(U32(link, 0x14), 0xF7u);  // ID list, link info, name, dir, args, icon, Unicode
  EXPECT_EQ(U32(link, 0x18), 0x21u);
  // The header stores creation, access and write time in this order, eight bytes each from 0x1C
  // on.
  const win::FILETIME c = TimeOf(946684800), a = TimeOf(946684802), w = TimeOf(946684804);
  EXPECT_EQ(U32(link, 0x1C), c.dwLowDateTime);
  EXPECT_EQ(U32(link, 0x20), c.dwHighDateTime);
  EXPECT_EQ(U32(link, 0x24), a.dwLowDateTime);
  EXPECT_EQ(U32(link, 0x2C), w.dwLowDateTime);
  EXPECT_EQ(U32(link, 0x34), 4096u);
  EXPECT_EQ(U32(link, 0x38), 2u);
  // FullLink sets no show command, so this is the default, a normal window.
  EXPECT_EQ(U32(link, 0x3C), 1u);
  EXPECT_EQ(U16(link, 0x40), 0x0641u);
  // The ten bytes after the hotkey complete the 0x4C-byte header and must be zero.
  EXPECT_EQ(Slice(link, 0x42, 10), Bytes(10, 0));
  EXPECT_EQ(StringsOf(link), (std::vector<std::u16string>{u"App", u"C:\\App", u"/run \"a b\"",
                                                          u"C:\\App\\icons.dll"}));
}

TEST(ShellLinkFormat, StoredShowCommands) {
  // Three values are stored as given: 1, 3 and 7. The minimising commands 2 and 6 become 7, and
  // the others tried here, 0, 5 and 10, fall back to 1.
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
  // The attributes, times and size are still filled in from FullLink, so this flag alone decides
  // whether they are written.
  d.targetExists = false;
  const Bytes link = win::EncodeShellLink(d);
  // The range is 4 bytes of attributes, 3 * 8 of times and 4 of size, 0x20 in all, and ends just
  // before the icon index.
  EXPECT_EQ(Slice(link, 0x18, 0x20), Bytes(0x20, 0));  // attributes, three times, size
}

// The complete sample of the published Shell Link format ([MS-SHLLINK]): a link to C:\test\a.txt
// with the relative path .\a.txt and the working directory C:\test, on a fixed drive with serial
// 307A8A81 and an empty label. Its LinkInfo and StringData are given there byte for byte.
TEST(ShellLinkFormat, PublishedSampleLinkToCTestATxt) {
  win::ShellLinkData d;
  d.targetPath = "C:\\test\\a.txt";
  // The relative path is computed from where the link would be saved; both files share a folder,
  // which gives .\a.txt.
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

  // The flags add up from 1 for the ID list, 2 for LinkInfo, 8 for the relative path, 0x10 for the
  // working directory and 0x80 for Unicode. The mask leaves out the upper half, where the sample
  // has a bit more.
  EXPECT_EQ(U32(link, 0x14) & 0xFFFF, 0x009Bu);  // the sample adds only EnableTargetMetadata
  EXPECT_EQ(U32(link, 0x18), 0x20u);
  EXPECT_EQ(U32(link, 0x3C), 1u);

  const Layout layout = LayoutOf(link);
  // The offsets follow from the sizes: the header ends at 0x1C, where the VolumeID starts; its
  // 0x11 bytes lead to 0x2D; the path takes 13 characters and a zero, which leads to 0x3B; the
  // one-byte suffix makes the total 0x3C.
  const Bytes linkInfo = {0x3C, 0, 0, 0, 0x1C, 0, 0, 0, 0x01, 0, 0, 0,  // size, header size,
                                                                        // VolumeIDAndLocalBasePath
                          0x1C, 0, 0, 0, 0x2D, 0, 0, 0, 0, 0, 0, 0, 0x3B, 0, 0, 0,  // offsets
                          0x11, 0, 0, 0, 0x03, 0, 0, 0, 0x81, 0x8A, 0x7A, 0x30, 0x10, 0, 0, 0,
                          0,  // VolumeID
                          'C', ':', '\\', 't', 'e', 's', 't', '\\', 'a', '.', 't', 'x', 't',
                          0,   // LocalBasePath
                          0};  // suffix
  EXPECT_EQ(Slice(link, layout.linkInfo, linkInfo.size()), linkInfo);
  EXPECT_EQ(StringsOf(link), (std::vector<std::u16string>{u".\\a.txt", u"C:\\test"}));

  // The ID list: My Computer, the drive, then the folder and the file items.
  const std::size_t list = layout.idList;
  const Bytes myComputer = {0x14, 0,    0x1F, 0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A,
                            0x69, 0x10, 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
  // The 2 skips the size field of the list. The next item starts at 22, which is 2 + 20.
  EXPECT_EQ(Slice(link, list + 2, 20), myComputer);
  Bytes drive = {0x19, 0, 0x2F, 'C', ':', '\\'};
  // The drive item has a fixed size of 25 bytes, the 0x19 in its first field; what the drive text
  // leaves free is zero.
  drive.resize(25, 0);
  EXPECT_EQ(Slice(link, list + 22, 25), drive);
  std::size_t at = list + 2 + 20 + 25;
  // Type 0x31 marks the folder and 0x32 the file.
  const std::pair<std::uint8_t, std::string> items[] = {{0x31, "test"}, {0x32, "a.txt"}};
  for (const auto& [type, name] : items) {
    EXPECT_EQ(link.at(at + 2), type) << name;
    // The name starts 14 bytes into the item and ends with a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&link.at(at + 14))), name);
    // An item's size counts its own size field, so adding it leads to the next item. A size of
    // zero ends the list.
    at += U16(link, at);
  }
  EXPECT_EQ(U16(link, at), 0u) << "TerminalID";
  // The two bytes of the terminator belong to the list, so LinkInfo has to start straight after
  // them.
  EXPECT_EQ(at + 2, layout.linkInfo);
}

TEST(ShellLinkFormat, UncTargetHasANetworkLinkInfoAndNoIdList) {
  win::ShellLinkData d;
  d.targetPath = "\\\\SERVER\\Share\\dir\\app.exe";
  const Bytes link = win::EncodeShellLink(d);
  EXPECT_EQ(U32(link, 0x14), 0x82u);  // LinkInfo, Unicode
  const std::size_t info = LayoutOf(link).linkInfo;
  EXPECT_EQ(U32(link, info + 8), 0x2u);  // CommonNetworkRelativeLinkAndPathSuffix
  // There is no local volume behind a network path, so the VolumeID offset is zero.
  EXPECT_EQ(U32(link, info + 12), 0u);
  // Offsets inside LinkInfo count from its own start, and those inside the network part from the
  // start of that part. The target is split after the share: \\SERVER\Share is stored there and
  // dir\app.exe as the suffix.
  const std::size_t cnrl = info + U32(link, info + 20);
  EXPECT_EQ(U32(link, cnrl + 8), 0x14u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&link.at(cnrl + 0x14))), "\\\\SERVER\\Share");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&link.at(info + U32(link, info + 24)))),
            "dir\\app.exe");
}

TEST(ShellLinkFormat, TargetWithoutRootIsKeptAsRelativePath) {
  win::ShellLinkData d;
  d.targetPath = "notepad.exe";
  const Bytes link = win::EncodeShellLink(d);
  // Without a drive or share there is nothing to build an ID list or LinkInfo from, so both flags
  // are clear.
  EXPECT_EQ(U32(link, 0x14), 0x88u);  // relative path, Unicode
  EXPECT_EQ(StringsOf(link), std::vector<std::u16string>{u"notepad.exe"});
}

TEST(ShellLinkFormat, TextsAreStoredAsUtf16FromCodePage936) {
  win::ShellLinkData d = FullLink();
  // Texts in ShellLinkData are code page 936 bytes, so the test converts its UTF-8 literals before
  // it sets them.
  d.description = win::Utf8ToAnsi("示例程序");
  // Empty arguments get no entry at all, hence three strings below and not four.
  d.arguments = "";
  EXPECT_EQ(StringsOf(win::EncodeShellLink(d)),
            (std::vector<std::u16string>{u"示例程序", u"C:\\App", u"C:\\App\\icons.dll"}));
}

TEST(ShellLinkFormat, RelativeLinkPath) {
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
      // Names ending in "淺" (9C 5C) and "乗" (81 5C): their second byte is no separator.
      {"C:\\\x9C\x5C\\x.lnk", "C:\\\x9C\x5C\\\x81\x5C", ".\\\x81\x5C"},
      {"C:\\M\\\x9C\x5C\\x.lnk", "C:\\\x81\x5C\\a", "..\\..\\\x81\x5C\\a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::RelativeLinkPath(c.link, c.target), c.relative) << c.link << " " << c.target;
}

// The date is in the low half and the time in the high half. For 2020-02-29 the date is (40 << 9)
// + (2 << 5) + 29 = 0x505D, with years counted from 1980. For 13:45:31 the time is (13 << 11) +
// (45 << 5) + 15 = 0x6DAF, since 31 seconds are 15 whole steps of two. A moment that the format
// cannot hold gives 0 and does not wrap round.
TEST(ShellLinkFormat, FatDateTimeOfShellItems) {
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

using testsupport::HaveLnkinfo;
using testsupport::Lnkinfo;

// The stream is a temporary that closes at the end of its statement, so the file is complete when
// the path is returned.
std::string WriteTemp(const Bytes& bytes, const std::string& name) {
  const std::string path = testing::TempDir() + "/" + name;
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
  win::ShellLinkData chinese = FullLink();
  chinese.targetPath = win::Utf8ToAnsi("C:\\程序\\应用.exe");
  chinese.description = win::Utf8ToAnsi("应用程序");
  chinese.arguments = win::Utf8ToAnsi("/文件 \"甲 乙\"");
  chinese.workingDir = win::Utf8ToAnsi("C:\\程序");
  chinese.iconLocation = win::Utf8ToAnsi("C:\\程序\\图标.ico");
  chinese.volumeLabel = win::Utf8ToAnsi("系统");
  // The shell items are changed along with the target path, so that the ID list and LinkInfo name
  // the same file.
  chinese.pathItems[0].longName = win::Utf8ToAnsi("程序");
  chinese.pathItems[1].longName = win::Utf8ToAnsi("应用.exe");
  // Sets just a target and a description; the other texts must then be absent from the output, not
  // present and empty.
  win::ShellLinkData bare;
  bare.targetPath = "C:\\App\\app.exe";
  bare.description = "App";
  // lnkinfo reports one network path, so the share and the suffix must join up correctly again.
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
    testsupport::ExpectLnkinfoFields(path, c.expected, c.name);
  }
}

// COM is initialised for the test's scope and uninitialised when it ends.
class ComScope {
 public:
  ComScope() { hr = win::CoInitialize(); }
  ~ComScope() {
    // Balances a successful CoInitialize and nothing else. S_FALSE, the answer when COM was
    // already initialised, also counts as success and needs its own CoUninitialize.
    if (win::SUCCEEDED(hr)) win::CoUninitialize();
  }
  win::HRESULT hr;
};

// Creates the object through IUnknown and then asks it for IShellLinkA, so both steps are tested.
// COM must be initialised on the thread. The result is null when a step fails, which callers have
// to check before they use it.
win::ComPtr<win::IShellLinkA> NewShellLink() {
  win::ComPtr<win::IUnknown> object;
  EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr,
                                  win::CLSCTX_INPROC_SERVER | win::CLSCTX_LOCAL_SERVER,
                                  win::IID_IUnknown, object.PutVoid()),
            win::S_OK);
  win::ComPtr<win::IShellLinkA> link;
  if (object) {
    EXPECT_EQ(object.As(win::IID_IShellLinkA, link), win::S_OK);
  }
  return link;
}

TEST(Com, InitialisationNestsPerThread) {
  // Starts as a non-null value so that the check for null below proves that the failing call
  // cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                  win::IID_IShellLinkA, &object),
            win::CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(win::CoInitialize(), win::S_OK);
  EXPECT_EQ(win::CoInitialize(nullptr), win::S_FALSE);  // already initialised: still success
  // Undoes one of two initialisations, so COM must still work in the block that follows. That
  // block also releases the link before the last CoUninitialize.
  win::CoUninitialize();
  {
    win::ComPtr<win::IShellLinkA> link = NewShellLink();
    EXPECT_TRUE(link);
  }
  win::CoUninitialize();
  EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                  win::IID_IShellLinkA, &object),
            win::CO_E_NOTINITIALIZED);
}

TEST(Com, CreateInstanceFailures) {
  ComScope com;
  // An id that nothing registers; the table uses it as a class in one row and as an interface in
  // another.
  const win::CLSID unknown = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  win::IUnknown* outer = NewShellLink().Get();  // any object as the would-be outer one
  struct Case {
    const char* name;
    const win::CLSID& clsid;
    win::IUnknown* outer;
    win::DWORD context;
    const win::IID& iid;
    win::HRESULT expected;
  } cases[] = {
      {"unknown class", unknown, nullptr, win::CLSCTX_ALL, win::IID_IUnknown,
       win::REGDB_E_CLASSNOTREG},
      {"local server only", win::CLSID_ShellLink, nullptr, win::CLSCTX_LOCAL_SERVER,
       win::IID_IUnknown, win::REGDB_E_CLASSNOTREG},
      {"aggregation", win::CLSID_ShellLink, outer, win::CLSCTX_ALL, win::IID_IUnknown,
       win::CLASS_E_NOAGGREGATION},
      {"unsupported interface", win::CLSID_ShellLink, nullptr, win::CLSCTX_ALL, unknown,
       win::E_NOINTERFACE},
  };
  // Whatever the reason for the failure, the result pointer has to come back null, so that a
  // caller cannot take the old value for an object.
  for (const Case& c : cases) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(win::CoCreateInstance(c.clsid, c.outer, c.context, c.iid, &object), c.expected)
        << c.name;
    EXPECT_EQ(object, nullptr) << c.name;
  }
  EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_ALL, win::IID_IUnknown,
                                  nullptr),
            win::E_POINTER);
}

TEST(Com, InterfacesShareOneCountedObject) {
  ComScope com;
  win::ComPtr<win::IShellLinkA> link = NewShellLink();
  ASSERT_TRUE(link);
  win::ComPtr<win::IPersistFile> file;
  ASSERT_EQ(link.As(win::IID_IPersistFile, file), win::S_OK);
  win::ComPtr<win::IUnknown> fromLink, fromFile;
  ASSERT_EQ(link.As(win::IID_IUnknown, fromLink), win::S_OK);
  ASSERT_EQ(file.As(win::IID_IUnknown, fromFile), win::S_OK);
  // COM's identity rule: asking for IUnknown through any interface of an object gives the same
  // pointer, so two interfaces can be compared this way.
  EXPECT_EQ(fromLink.Get(), fromFile.Get());  // one identity
  // Four references are held now: link, file and the two IUnknowns.
  EXPECT_EQ(link->AddRef(), 5u);
  EXPECT_EQ(link->Release(), 4u);
  win::CLSID clsid{};
  EXPECT_EQ(file->GetClassID(&clsid), win::S_OK);
  EXPECT_EQ(clsid, win::CLSID_ShellLink);
  // What one interface sets, the other sees: the object is one.
  EXPECT_EQ(link->SetDescription("x"), win::S_OK);
  // S_OK means that there are unsaved changes, here the description set through the other
  // interface.
  EXPECT_EQ(file->IsDirty(), win::S_OK);
}

TEST(ShellLinkObject, SettersAndGetters) {
  ComScope com;
  win::ComPtr<win::IShellLinkA> link = NewShellLink();
  ASSERT_TRUE(link);
  // Kept small on purpose of the last path check, where a longer path has to be cut to 63 bytes
  // and a zero.
  char buffer[64];
  EXPECT_EQ(link->GetPath(buffer, sizeof buffer, nullptr, 0), win::S_FALSE);  // no path yet
  EXPECT_STREQ(buffer, "");
  int showCmd = 0;
  EXPECT_EQ(link->GetShowCmd(&showCmd), win::S_OK);
  EXPECT_EQ(showCmd, win::SW_SHOWNORMAL);

  const std::string chinese = win::Utf8ToAnsi("C:\\程序\\应用.exe");
  EXPECT_EQ(link->SetPath(chinese.c_str()), win::S_OK);
  EXPECT_EQ(link->SetArguments(""), win::S_OK);
  EXPECT_EQ(link->SetWorkingDirectory("C:\\App"), win::S_OK);
  EXPECT_EQ(link->SetIconLocation("C:\\App\\icons.dll", 5), win::S_OK);
  EXPECT_EQ(link->SetDescription("App"), win::S_OK);
  EXPECT_EQ(link->SetShowCmd(win::SW_SHOWMINNOACTIVE), win::S_OK);
  EXPECT_EQ(link->SetHotkey(0x0641), win::S_OK);

  EXPECT_EQ(link->GetPath(buffer, sizeof buffer, nullptr, 0), win::S_OK);
  EXPECT_EQ(buffer, chinese);
  EXPECT_EQ(link->GetArguments(buffer, sizeof buffer), win::S_OK);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(link->GetWorkingDirectory(buffer, sizeof buffer), win::S_OK);
  EXPECT_STREQ(buffer, "C:\\App");
  int index = 0;
  EXPECT_EQ(link->GetIconLocation(buffer, sizeof buffer, &index), win::S_OK);
  EXPECT_STREQ(buffer, "C:\\App\\icons.dll");
  EXPECT_EQ(index, 5);
  // A size of 3 leaves room for two characters and the ending zero. Cutting the text still counts
  // as success.
  EXPECT_EQ(link->GetDescription(buffer, 3), win::S_OK);  // cut to cch - 1 bytes
  EXPECT_STREQ(buffer, "Ap");
  EXPECT_EQ(link->GetShowCmd(&showCmd), win::S_OK);
  EXPECT_EQ(showCmd, win::SW_SHOWMINNOACTIVE);
  win::WORD hotkey = 0;
  EXPECT_EQ(link->GetHotkey(&hotkey), win::S_OK);
  EXPECT_EQ(hotkey, 0x0641);

  // Refused arguments change nothing.
  EXPECT_EQ(link->GetDescription(buffer, 0), win::E_INVALIDARG);
  EXPECT_EQ(link->GetDescription(nullptr, 10), win::E_INVALIDARG);
  EXPECT_EQ(link->SetDescription(nullptr), win::E_INVALIDARG);
  // 70000 bytes are more than the 65535 units a link's text field can count, so the setter refuses
  // them before any save.
  EXPECT_EQ(link->SetArguments(std::string(70000, 'a').c_str()), win::E_INVALIDARG);
  // A target must fit MAX_PATH with its ending zero.
  const std::string longest = "C:\\" + std::string(win::MAX_PATH - 4, 'p');
  EXPECT_EQ(link->SetPath(longest.c_str()), win::S_OK);
  EXPECT_EQ(link->SetPath((longest + "p").c_str()), win::E_INVALIDARG);
  // The longest path is still in place, so the refused SetPath did not disturb it. The arguments
  // read next are likewise still empty after their refused call.
  EXPECT_EQ(link->GetPath(buffer, sizeof buffer, nullptr, 0), win::S_OK);
  EXPECT_EQ(std::string(buffer), longest.substr(0, sizeof buffer - 1));
  EXPECT_EQ(link->GetArguments(buffer, sizeof buffer), win::S_OK);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(link->GetIconLocation(buffer, sizeof buffer, nullptr), win::E_INVALIDARG);
}

// A new machine whose fixed drive C: has a label and serial number of its own, with a CD-ROM
// drive D:.
class ShellLinkMachine : public testing::Test {
 protected:
  // Runs after the machine and COM members exist. The host folders are made first, so drive D:
  // already has its folder when the profile comes to name it.
  void SetUp() override {
    for (const char* dir : {"drives/c/App", "drives/c/Menu", "drives/d"})
      std::filesystem::create_directories(Host(dir));
    machine_.EditProfile([](nlohmann::json& profile) {
      // 305419896 is 0x12345678, the form in which lnkinfo shows the serial number of the saved
      // link.
      for (nlohmann::json& drive : profile["drives"])
        if (drive["letter"] == "C") drive["label"] = "SYSTEM", drive["serial"] = 305419896;
      profile["drives"].push_back(
          {{"letter", "D"}, {"type", "cdrom"}, {"host", "drives/d"}, {"label", "CD"}});
    });
    // The size of 1234 bytes is looked for again in the saved link.
    std::ofstream(Host("drives/c/App/app.exe")) << std::string(1234, 'x');
  }
  std::filesystem::path Host(const std::string& relative) const {
    return std::filesystem::path(machine_.Dir()) / relative;
  }

  // The link of the icon step: target, empty arguments, working directory, icon, name.
  win::ComPtr<win::IPersistFile> MakeLink(const char* target) {
    win::ComPtr<win::IShellLinkA> link = NewShellLink();
    win::ComPtr<win::IPersistFile> file;
    if (!link) return file;
    link->SetPath(target);
    link->SetArguments("");
    link->SetWorkingDirectory("C:\\App");
    link->SetIconLocation("C:\\App\\app.exe", 0);
    link->SetDescription(win::Utf8ToAnsi("示例程序").c_str());
    EXPECT_EQ(link.As(win::IID_IPersistFile, file), win::S_OK);
    // The returned interface holds its own reference, so the object lives on after the local link
    // pointer is gone. It is null when the object could not be made.
    return file;
  }

  // Members are destroyed in reverse order, so COM is uninitialised before the machine goes away.
  testsupport::TempMachine machine_;
  ComScope com_;
};

TEST_F(ShellLinkMachine, SavesALinkThatLnkinfoReads) {
  win::ComPtr<win::IPersistFile> file = MakeLink("C:\\App\\app.exe");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->IsDirty(), win::S_OK);
  const std::u16string name = u"C:\\Menu\\示例程序.lnk";
  // TRUE makes the saved name the current file, which clears the dirty state and is what
  // GetCurFile reports below.
  ASSERT_EQ(file->Save(name.c_str(), win::TRUE), win::S_OK);
  EXPECT_EQ(file->IsDirty(), win::S_FALSE);
  char16_t* current = nullptr;
  ASSERT_EQ(file->GetCurFile(&current), win::S_OK);
  EXPECT_EQ(std::u16string(current), name);
  // GetCurFile hands over a string that the caller must free with the COM task allocator.
  win::CoTaskMemFree(current);

  // The ANSI name became a UTF-8 host name.
  const std::filesystem::path host = Host("drives/c/Menu/示例程序.lnk");
  ASSERT_TRUE(std::filesystem::exists(host));
  // The skip comes after the checks that need no outside tool, so those run everywhere.
  if (!HaveLnkinfo()) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  const std::map<std::string, std::string> fields = Lnkinfo(host.string());
  const std::map<std::string, std::string> expected = {
      {"Local path", "C:\\App\\app.exe"},
      {"Description", "示例程序"},
      {"Working directory", "C:\\App"},
      {"Icon location", "C:\\App\\app.exe"},
      {"File size", "1234 bytes"},
      {"Drive type", "Fixed (3)"},
      {"Drive serial number", "0x12345678"},
      {"Volume label", "SYSTEM"},
      {"Shell folder name", "My Computer"},  // the ID list's root and drive items
      {"Volume name", "C:\\"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(fields.count(key)) << key;
    EXPECT_EQ(fields.at(key), value) << key;
  }
  EXPECT_FALSE(fields.count("Command line arguments"));  // empty arguments store nothing
}

TEST_F(ShellLinkMachine, GetPathGivesTheTargetsFindDataAndShortForm) {
  // The long names with spaces make sure that the short form differs from the path as set.
  std::filesystem::create_directories(Host("drives/c/Program Files"));
  std::ofstream(Host("drives/c/Program Files/Long Name Tool.exe")) << "tool";
  win::ComPtr<win::IShellLinkA> link = NewShellLink();
  ASSERT_TRUE(link);
  ASSERT_EQ(link->SetPath("C:\\Program Files\\Long Name Tool.exe"), win::S_OK);
  char path[win::MAX_PATH];
  win::WIN32_FIND_DATAA data;
  ASSERT_EQ(link->GetPath(path, sizeof path, &data, 0), win::S_OK);
  EXPECT_STREQ(path, "C:\\Program Files\\Long Name Tool.exe");
  EXPECT_STREQ(data.cFileName, "Long Name Tool.exe");
  EXPECT_EQ(data.nFileSizeLow, 4u);
  ASSERT_EQ(link->GetPath(path, sizeof path, nullptr, win::SLGP_SHORTPATH), win::S_OK);
  char expected[win::MAX_PATH];
  // The expected text comes from GetShortPathNameA, so the link and the file functions have to
  // agree. The last comparison rules out that both merely returned the long path.
  ASSERT_GT(
      win::GetShortPathNameA("C:\\Program Files\\Long Name Tool.exe", expected, sizeof expected),
      0u);
  EXPECT_STREQ(path, expected);
  EXPECT_STRNE(path, "C:\\Program Files\\Long Name Tool.exe");

  // SetPath accepts a target that does not exist. Its find data then holds the name taken from the
  // path and zero attributes.
  ASSERT_EQ(link->SetPath("C:\\Later\\tool.exe"), win::S_OK);
  ASSERT_EQ(link->GetPath(path, sizeof path, &data, win::SLGP_SHORTPATH), win::S_OK);
  EXPECT_STREQ(path, "C:\\Later\\tool.exe");  // no short form of a missing file
  EXPECT_STREQ(data.cFileName, "tool.exe");
  EXPECT_EQ(data.dwFileAttributes, 0u);
}

TEST_F(ShellLinkMachine, LinkToAMissingTargetStillSaves) {
  win::ComPtr<win::IPersistFile> file = MakeLink("C:\\Later\\tool.exe");
  ASSERT_TRUE(file);
  // FALSE writes the file without adopting its name, so the object stays dirty and has no current
  // file.
  ASSERT_EQ(file->Save(u"C:\\Menu\\later.lnk", win::FALSE), win::S_OK);
  EXPECT_EQ(file->IsDirty(), win::S_OK);  // saved without remember: still dirty
  char16_t* current = reinterpret_cast<char16_t*>(1);
  EXPECT_EQ(file->GetCurFile(&current), win::S_FALSE);
  EXPECT_EQ(current, nullptr);
  std::ifstream in(Host("drives/c/Menu/later.lnk"), std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 0x4Cu);
  EXPECT_EQ(Slice(bytes, 0x18, 0x20), Bytes(0x20, 0));  // no attributes, times or size
}

TEST_F(ShellLinkMachine, FailedSavesReportTheFileErrorAndLeaveNothing) {
  struct Case {
    const char16_t* name;
    win::HRESULT expected;
    // The host path that must not exist afterwards: the missing folder itself in the first row, so
    // a save may not create folders, and the link file on the CD-ROM drive in the second.
    const char* host;
  } cases[] = {
      {u"C:\\NoSuchFolder\\x.lnk", win::HRESULT_FROM_WIN32(win::ERROR_PATH_NOT_FOUND),
       "drives/c/NoSuchFolder"},
      {u"D:\\x.lnk", win::HRESULT_FROM_WIN32(win::ERROR_ACCESS_DENIED), "drives/d/x.lnk"},
      {u"Q:\\x.lnk", win::HRESULT_FROM_WIN32(win::ERROR_PATH_NOT_FOUND), "drives/q"},
  };
  win::ComPtr<win::IPersistFile> file = MakeLink("C:\\App\\app.exe");
  ASSERT_TRUE(file);
  for (const Case& c : cases) {
    EXPECT_EQ(file->Save(c.name, win::TRUE), c.expected) << c.host;
    EXPECT_FALSE(std::filesystem::exists(Host(c.host))) << c.host;
  }
  // A failed save with TRUE neither clears the dirty state nor sets a current file, so the null
  // name below has nothing to refer to.
  EXPECT_EQ(file->IsDirty(), win::S_OK);
  EXPECT_EQ(file->Save(nullptr, win::TRUE), win::E_INVALIDARG);  // no current file yet
}

TEST_F(ShellLinkMachine, SavingAgainReplacesTheLink) {
  win::ComPtr<win::IShellLinkA> link = NewShellLink();
  ASSERT_TRUE(link);
  win::ComPtr<win::IPersistFile> file;
  ASSERT_EQ(link.As(win::IID_IPersistFile, file), win::S_OK);
  link->SetPath("C:\\App\\app.exe");
  link->SetDescription(std::string(300, 'd').c_str());
  ASSERT_EQ(file->Save(u"C:\\Menu\\app.lnk", win::TRUE), win::S_OK);
  const auto longSize = std::filesystem::file_size(Host("drives/c/Menu/app.lnk"));
  link->SetDescription("d");
  // A null name means the current file, which the first save set by passing TRUE.
  ASSERT_EQ(file->Save(nullptr, win::TRUE), win::S_OK);  // to the current file
  // The description shrinks from 300 units to 1, and 299 units of two bytes are 598 bytes. The
  // exact size proves that no tail of the longer file is left.
  EXPECT_EQ(std::filesystem::file_size(Host("drives/c/Menu/app.lnk")), longSize - 299 * 2);
}

}  // namespace
