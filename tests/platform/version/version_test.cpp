/*
 * Checks how version resources are read out of PE images, both from bytes built in memory and from
 * files on a simulated machine. The usual path is a VersionBlockSpec turned into block bytes, a
 * PeSpec that wraps them in an image, InfoOf to make the info buffer, and QueryText or QueryFixed
 * to look values up in it. The pointers behind these lookups lead into the buffer, so it has to
 * stay alive and unresized while they are used. Where pefile is installed, its report on the same
 * image is compared line by line with one made from these lookups.
 */
#include "platform/version/version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/pe_builder.h"

namespace {

using testsupport::BuildPe;
using testsupport::BuildVersionBlock;
using testsupport::PeImage;
using testsupport::PeSpec;
using testsupport::VersionBlockSpec;

// Put in before a call and equal to none of the expected codes, so a call that leaves the error
// untouched fails the comparison.
constexpr win::DWORD kJunkError = 0xDEADBEEF;

VersionBlockSpec SampleBlock() {
  VersionBlockSpec layout;
  layout.strings = {{u"CompanyName", u"示例公司"}, {u"FileVersion", u"1.2.3.4"}, {u"Empty", u""}};
  return layout;
}

PeImage SamplePe(bool pe32Plus) {
  PeSpec layout;
  layout.pe32Plus = pe32Plus;
  layout.versionBlock = BuildVersionBlock(SampleBlock());
  return BuildPe(layout);
}

// The buffer GetFileVersionInfoA would fill, built from bytes; empty with the error on failure.
std::vector<std::uint8_t> InfoOf(const std::vector<std::uint8_t>& bytes, win::DWORD* error) {
  std::vector<std::uint8_t> data;
  *error = win::BuildVersionInfo(win::MemorySource(bytes.data(), bytes.size()), data);
  // BuildVersionInfo hands back its error as the return value, so tests that go through here
  // compare that and not the last error.
  return data;
}

// Reads the value as a NUL-terminated string, so path must name a text. The marker "<missing>"
// keeps a failed lookup apart from a text that is there but empty, which gives "".
std::string QueryText(std::vector<std::uint8_t>& info, const char* path) {
  void* value = nullptr;
  win::UINT len = 0;
  if (!win::VerQueryValueA(info.data(), path, &value, &len)) return "<missing>";
  return std::string(static_cast<const char*>(value));
}

// Null means that the root has no value, and callers check for that. The 52 bytes are the 13
// DWORDs of VS_FIXEDFILEINFO. The result points into info and must not outlive it.
const win::VS_FIXEDFILEINFO* QueryFixed(std::vector<std::uint8_t>& info) {
  void* value = nullptr;
  win::UINT len = 0;
  if (!win::VerQueryValueA(info.data(), "\\", &value, &len)) return nullptr;
  EXPECT_EQ(len, 52u);
  return static_cast<const win::VS_FIXEDFILEINFO*>(value);
}

// The parameter picks the image format: true for PE32+, false for PE32. Both must give the same
// answers, because the version block is the same.
class VersionImage : public testing::TestWithParam<bool> {};

TEST_P(VersionImage, ReadsFixedInfoTranslationAndTexts) {
  const PeImage pe = SamplePe(GetParam());
  win::DWORD error = kJunkError;
  std::vector<std::uint8_t> info = InfoOf(pe.bytes, &error);
  ASSERT_EQ(error, win::ERROR_SUCCESS);

  const win::VS_FIXEDFILEINFO* fixed = QueryFixed(info);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, win::VS_FFI_SIGNATURE);
  // Each DWORD packs two parts of the version with the earlier one in the high word: 1.2 is
  // 0x00010002 and 3.4 is 0x00030004.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00070008u);

  void* value = nullptr;
  win::UINT len = 0;
  ASSERT_TRUE(win::VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &len));
  ASSERT_EQ(len, 4u);
  // A translation is two little-endian words, language then code page: 04 08 reads as 0x0804 and
  // A8 03 as 0x03A8, which is 936. Put together they give the table name 080403A8 used in the
  // paths below.
  EXPECT_EQ(std::memcmp(value, "\x04\x08\xA8\x03", 4), 0);

  // Texts come back in code page 936; the path ignores case and doubled separators.
  EXPECT_EQ(QueryText(info, "\\StringFileInfo\\080403A8\\CompanyName"),
            win::Utf8ToAnsi("示例公司"));
  EXPECT_EQ(QueryText(info, "\\stringfileinfo\\080403a8\\\\fileversion"), "1.2.3.4");
  ASSERT_TRUE(
      win::VerQueryValueA(info.data(), "\\StringFileInfo\\080403A8\\FileVersion", &value, &len));
  EXPECT_EQ(len, 8u);  // the characters and the NUL
  // An empty text is found and reads as "", while an unknown key in the same table, or an unknown
  // block under the root, makes the lookup fail.
  EXPECT_EQ(QueryText(info, "\\StringFileInfo\\080403A8\\Empty"), "");
  EXPECT_EQ(QueryText(info, "\\StringFileInfo\\080403A8\\Missing"), "<missing>");
  EXPECT_EQ(QueryText(info, "\\NoSuchBlock"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, VersionImage, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           // These become parts of test names, where GoogleTest takes just
                           // letters, digits and underscores, so the plus sign is spelled out.
                           return info.param ? "Pe32Plus" : "Pe32";
                         });

TEST(VersionInfo, RepeatedTextQueriesReuseOneConvertedCopy) {
  PeImage pe = SamplePe(false);
  win::DWORD error;
  std::vector<std::uint8_t> info = InfoOf(pe.bytes, &error);
  ASSERT_EQ(error, win::ERROR_SUCCESS);
  void* first = nullptr;
  void* again = nullptr;
  win::UINT len;
  const char* path = "\\StringFileInfo\\080403A8\\CompanyName";
  ASSERT_TRUE(win::VerQueryValueA(info.data(), path, &first, &len));
  // The text is stored as UTF-16 and has to be converted for the caller. A new copy for each of
  // these lookups would use up the buffer's spare room or give another address; the same address
  // after 1000 repeats shows that the first copy is found again.
  for (int i = 0; i < 1000; ++i)
    ASSERT_TRUE(win::VerQueryValueA(info.data(), path, &again, &len));
  EXPECT_EQ(first, again);
}

TEST(VersionInfo, EveryTextOfALargeTableFitsTheSpareRoom) {
  VersionBlockSpec layout;
  for (int i = 0; i < 200; ++i)
    layout.strings.push_back({u"K" + win::AnsiToUtf16(std::to_string(i)), u"安装程序安装程序"});
  PeSpec peSpec;
  peSpec.versionBlock = BuildVersionBlock(layout);
  win::DWORD error;
  std::vector<std::uint8_t> info = InfoOf(BuildPe(peSpec).bytes, &error);
  ASSERT_EQ(error, win::ERROR_SUCCESS);
  // The lookups share one buffer, so the converted copies add up. Each text is 8 characters, 16
  // bytes in code page 936 and 17 with the NUL, which makes 3400 bytes for all 200.
  for (int i = 0; i < 200; ++i) {
    const std::string path = "\\StringFileInfo\\080403A8\\K" + std::to_string(i);
    ASSERT_EQ(QueryText(info, path.c_str()), win::Utf8ToAnsi("安装程序安装程序")) << i;
  }
}

// A buffer shorter than the size asked for gets the nodes that fit, and never more.
TEST(VersionInfo, ShortBufferKeepsWholeNodesOnly) {
  PeImage pe = SamplePe(false);
  win::DWORD error;
  const std::vector<std::uint8_t> info = InfoOf(pe.bytes, &error);
  ASSERT_EQ(error, win::ERROR_SUCCESS);
  // The root node starts with a 6-byte header and the key VS_VERSION_INFO, 32 bytes with its NUL.
  // That makes 38, padded to 40, and the fixed info then ends at 92.
  const std::size_t fixedEnd = 40 + 52;  // header and key padded to 32 bits, fixed info
  // 20 is the smallest length accepted, 60 ends inside the fixed info, and 104 is the shortest at
  // which the fixed info is expected to be there.
  for (std::size_t len : {std::size_t{20}, std::size_t{60}, fixedEnd + 12, info.size() / 2}) {
    // The filler is not zero, so bytes that the copy leaves unwritten cannot pass for an empty
    // node or the end of a text.
    std::vector<std::uint8_t> buffer(len, 0xCC);
    ASSERT_TRUE(win::CopyVersionInfo(info, static_cast<win::DWORD>(len), buffer.data())) << len;
    void* value = nullptr;
    win::UINT valueLen = 0;
    const bool hasFixed = win::VerQueryValueA(buffer.data(), "\\", &value, &valueLen);
    EXPECT_EQ(hasFixed, len >= fixedEnd + 12) << len;
    if (win::VerQueryValueA(buffer.data(), "\\StringFileInfo\\080403A8\\FileVersion", &value,
                            &valueLen)) {
      const auto* text = static_cast<const std::uint8_t*>(value);
      // The text may end exactly at the end of the buffer but not beyond it. The + 1 on the right
      // turns the strict comparison into "at most len".
      EXPECT_LT(text + valueLen, buffer.data() + len + 1) << len;
    }
  }
  // One byte less than the 20 accepted above. This refusal is reported through the last error,
  // which is why it is preset to junk.
  std::vector<std::uint8_t> tiny(19);
  win::SetLastError(kJunkError);
  EXPECT_FALSE(win::CopyVersionInfo(info, 19, tiny.data()));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
}

TEST(VersionInfo, RootWithoutValidFixedInfoHasNoRootValue) {
  struct Case {
    const char* name;
    bool withFixed;
    std::uint32_t signature;
  } cases[] = {{"no fixed info", false, 0xFEEF04BD}, {"bad signature", true, 0x12345678}};
  for (const Case& c : cases) {
    VersionBlockSpec layout = SampleBlock();
    layout.withFixedInfo = c.withFixed;
    layout.signature = c.signature;
    PeSpec peSpec;
    peSpec.versionBlock = BuildVersionBlock(layout);
    win::DWORD error;
    std::vector<std::uint8_t> info = InfoOf(BuildPe(peSpec).bytes, &error);
    ASSERT_EQ(error, win::ERROR_SUCCESS) << c.name;
    // The image still counts as versioned: building the info succeeds and the texts can be read,
    // but the root lookup fails both when the fixed info is absent and when its signature is
    // wrong.
    EXPECT_EQ(QueryFixed(info), nullptr) << c.name;
    EXPECT_EQ(QueryText(info, "\\StringFileInfo\\080403A8\\FileVersion"), "1.2.3.4") << c.name;
  }
}

// Writes the low byte first, as PE files store numbers: 0x7FFFFFF0 becomes F0 FF FF 7F. It
// overwrites in place, so b must already reach at + 4 bytes.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The 16-bit counterpart, also low byte first; b must already reach at + 2 bytes.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}

// Damaged images read as "no version" with the error that names what is wrong.
TEST(VersionInfo, DamagedImagesReadAsNoVersion) {
  using Damage = void (*)(PeImage&);
  // The offsets follow the PE layout. From the PE signature, + 6 is the section count and + 20 the
  // optional header size. In a PE32 optional header, + 92 is the number of data directories and 96
  // + 16 the third of them, the resources, at 8 bytes each. A resource directory keeps its counts
  // of named and numbered entries at + 12 and + 14, and its first entry at + 16. With one entry it
  // takes 0x18 bytes, so the name level starts at 0x18 and the language level at 0x30.
  struct Case {
    const char* name;
    Damage damage;
    win::DWORD error;
  } cases[] = {
      {"empty file", [](PeImage& p) { p.bytes.clear(); }, win::ERROR_BAD_EXE_FORMAT},
      {"no MZ", [](PeImage& p) { p.bytes[0] = 'X'; }, win::ERROR_BAD_EXE_FORMAT},
      {"PE offset past the end", [](PeImage& p) { Put32(p.bytes, 0x3C, 0xFFFFFFF0); },
       win::ERROR_BAD_EXE_FORMAT},
      {"no PE signature", [](PeImage& p) { p.bytes[p.peHeader] = 'Q'; }, win::ERROR_BAD_EXE_FORMAT},
      {"unknown optional magic", [](PeImage& p) { Put16(p.bytes, p.optionalHeader, 0x107); },
       win::ERROR_BAD_EXE_FORMAT},
      {"optional header too small", [](PeImage& p) { Put16(p.bytes, p.peHeader + 20, 0x40); },
       win::ERROR_BAD_EXE_FORMAT},
      {"too few data directories", [](PeImage& p) { Put32(p.bytes, p.optionalHeader + 92, 2); },
       win::ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"section table cut off", [](PeImage& p) { Put16(p.bytes, p.peHeader + 6, 0xFFFF); },
       win::ERROR_BAD_EXE_FORMAT},
      {"truncated in the resources", [](PeImage& p) { p.bytes.resize(p.resourceData + 0x20); },
       win::ERROR_BAD_EXE_FORMAT},
      {"resource directory outside every section",
       [](PeImage& p) { Put32(p.bytes, p.optionalHeader + 96 + 16, 0x7FFFFFF0); },
       win::ERROR_BAD_EXE_FORMAT},
      {"entries past the section", [](PeImage& p) { Put16(p.bytes, p.resourceData + 12, 0xFFFF); },
       win::ERROR_BAD_EXE_FORMAT},
      {"type entry is not a directory",
       [](PeImage& p) { Put32(p.bytes, p.resourceData + 20, 0x18); },
       win::ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"no names", [](PeImage& p) { Put16(p.bytes, p.resourceData + 0x18 + 14, 0); },
       win::ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no languages", [](PeImage& p) { Put16(p.bytes, p.resourceData + 0x30 + 14, 0); },
       win::ERROR_RESOURCE_LANG_NOT_FOUND},
      {"data outside the image", [](PeImage& p) { Put32(p.bytes, p.dataEntry, 0x90000000); },
       win::ERROR_RESOURCE_DATA_NOT_FOUND},
      {"data size past the section",
       [](PeImage& p) { Put32(p.bytes, p.dataEntry + 4, 0x00100000); },
       win::ERROR_RESOURCE_DATA_NOT_FOUND},
      {"block length beyond the data", [](PeImage& p) { Put16(p.bytes, p.block, 0xFFF0); },
       win::ERROR_RESOURCE_DATA_NOT_FOUND},
      {"block length below its header", [](PeImage& p) { Put16(p.bytes, p.block, 4); },
       win::ERROR_RESOURCE_DATA_NOT_FOUND},
      {"wrong root key", [](PeImage& p) { p.bytes[p.block + 6] = 'W'; },
       win::ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Each case starts from a new image, so damage does not add up. It has to be PE32, because the
    // table uses offsets 92 and 96 of the optional header, which lie 16 bytes further on in PE32+.
    PeImage pe = SamplePe(false);
    c.damage(pe);
    win::DWORD error;
    const std::vector<std::uint8_t> info = InfoOf(pe.bytes, &error);
    EXPECT_EQ(error, c.error) << c.name;
    // A failure must also leave the output empty, so that no half-read block can be taken for
    // version info.
    EXPECT_TRUE(info.empty()) << c.name;
  }
}

TEST(VersionInfo, ImagesWithoutAVersionResource) {
  struct Case {
    const char* name;
    bool withResources;
    bool withVersion;
  } cases[] = {{"no resources", false, false}, {"only other types", true, false}};
  for (const Case& c : cases) {
    PeSpec layout;
    layout.withResources = c.withResources;
    layout.withVersion = c.withVersion;
    // The block is supplied in both cases, so what keeps it out of reach is the flags: one image
    // has no resources, the other has resources but none of the version type. Both give the same
    // error.
    layout.versionBlock = BuildVersionBlock(SampleBlock());
    win::DWORD error;
    InfoOf(BuildPe(layout).bytes, &error);
    EXPECT_EQ(error, win::ERROR_RESOURCE_TYPE_NOT_FOUND) << c.name;
  }
}

// A child whose length runs past its parent is not found, and neither is anything after it.
TEST(VersionInfo, ChildOverrunningItsParentIsIgnored) {
  std::vector<std::uint8_t> block = BuildVersionBlock(SampleBlock());
  // The first child follows the root's 40 bytes of header and padded key and its 52 bytes of fixed
  // info. 92 is a multiple of 4, so no padding comes between.
  const std::size_t stringFileInfo = 40 + 52;
  // A node's length is its first word. Set to the size of the whole block, it makes this child,
  // which starts at 92, end 92 bytes past its parent.
  Put16(block, stringFileInfo, static_cast<std::uint16_t>(block.size()));
  PeSpec layout;
  layout.versionBlock = block;
  win::DWORD error;
  std::vector<std::uint8_t> info = InfoOf(BuildPe(layout).bytes, &error);
  ASSERT_EQ(error, win::ERROR_SUCCESS);
  // The fixed info lies before the children, so the bad length does not touch it and it must still
  // be found.
  EXPECT_NE(QueryFixed(info), nullptr);
  EXPECT_EQ(QueryText(info, "\\StringFileInfo\\080403A8\\FileVersion"), "<missing>");
}

// pefile (python3-pefile) is the independent reader: the fixed info, the translations and
// every text it finds must read the same here. Lines: "fixed MS LS MS LS", "translation
// LANG CP", "text TABLE<TAB>KEY<TAB>VALUE" (UTF-8).
const char* const kPefileScript = R"(
import sys, pefile
pe = pefile.PE(sys.argv[1])
if not hasattr(pe, 'VS_FIXEDFILEINFO'):
    sys.exit(3)
f = pe.VS_FIXEDFILEINFO[0]
print('fixed %d %d %d %d' % (f.FileVersionMS, f.FileVersionLS, f.ProductVersionMS, f.ProductVersionLS))
for info in pe.FileInfo[0]:
    for table in getattr(info, 'StringTable', []):
        for k, v in table.entries.items():
            print('text %s\t%s\t%s' % (table.LangID.decode(), k.decode('utf-8'), v.decode('utf-8')))
    for var in getattr(info, 'Var', []):
        for k, v in var.entry.items():
            print('translation %s' % v)
)";

// Runs pefile on a host file; the output lines, or nothing when pefile cannot read it.
std::vector<std::string> PefileReport(const std::string& path) {
  // The process id in the name keeps test processes that run side by side from overwriting each
  // other's script.
  const std::string script =
      testing::TempDir() + "/pefile_report_" + std::to_string(::getpid()) + ".py";
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before python starts.
  std::ofstream(script) << kPefileScript;
  // The quotes let the path contain spaces. Error output is dropped, so a failed run shows up as
  // an empty report.
  const std::string command = "/usr/bin/python3 " + script + " '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> lines;
  if (!pipe) return lines;
  std::array<char, 4096> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe.get())) {
    std::string line = buffer.data();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  // Closing the pipe waits for python to finish, so the script is not removed while it may still
  // be needed.
  pipe.reset();
  std::remove(script.c_str());
  return lines;
}

// Python runs a real import, so the answer is no both when python3 is absent and when just the
// module is.
bool HavePefile() {
  return std::system("/usr/bin/python3 -c 'import pefile' >/dev/null 2>&1") == 0;
}

// A file that cannot be opened gives an empty vector, which the Debian test takes as "not
// installed".
std::vector<std::uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Everything this reader sees, in pefile's report format.
std::vector<std::string> OwnReport(std::vector<std::uint8_t>& info,
                                   const std::vector<std::string>& pefileLines) {
  std::vector<std::string> lines;
  const win::VS_FIXEDFILEINFO* fixed = QueryFixed(info);
  if (!fixed) return lines;
  lines.push_back("fixed " + std::to_string(fixed->dwFileVersionMS) + " " +
                  std::to_string(fixed->dwFileVersionLS) + " " +
                  std::to_string(fixed->dwProductVersionMS) + " " +
                  std::to_string(fixed->dwProductVersionLS));
  // The texts pefile names, looked up here by table and key.
  for (const std::string& line : pefileLines) {
    // Keys come from pefile's lines, but values come from this reader, so a text it cannot find
    // turns into "<missing>" and shows as a difference. Texts that pefile does not list are not
    // compared.
    if (line.rfind("text ", 0) != 0) continue;
    const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    const std::string table = line.substr(5, tab1 - 5);
    const std::string key = line.substr(tab1 + 1, tab2 - tab1 - 1);
    // Lookups work in the ANSI code page and the report in UTF-8, so the key is converted on the
    // way in and the value on the way out.
    const std::string path = "\\StringFileInfo\\" + table + "\\" + win::Utf8ToAnsi(key);
    lines.push_back("text " + table + "\t" + key + "\t" +
                    win::AnsiToUtf8(QueryText(info, path.c_str())));
  }
  void* value = nullptr;
  win::UINT len = 0;
  if (win::VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &len)) {
    const auto* p = static_cast<const std::uint8_t*>(value);
    // Four bytes make one translation; the bound leaves out an incomplete one at the end. 04 08 A8
    // 03 prints as "0x0804 0x03a8".
    for (win::UINT i = 0; i + 4 <= len; i += 4) {
      char text[32];
      std::snprintf(text, sizeof text, "translation 0x%04x 0x%04x", p[i] | (p[i + 1] << 8),
                    p[i + 2] | (p[i + 3] << 8));
      lines.push_back(text);
    }
  }
  return lines;
}

// Works on its own copy. The two reports list their lines in different orders, so both are sorted
// before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(VersionInfoReference, BuiltImagesReadAsPefileReadsThem) {
  if (!HavePefile()) GTEST_SKIP() << "python3-pefile is not installed";
  for (bool pe32Plus : {false, true}) {
    const PeImage pe = SamplePe(pe32Plus);
    const std::string path = testing::TempDir() + "/built_" + std::to_string(::getpid()) + ".dll";
    // The stream is closed at the end of the statement, before pefile opens the file. The second
    // round overwrites the same path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pe.bytes.data()), pe.bytes.size());
    const std::vector<std::string> expected = PefileReport(path);
    // Two empty reports would compare equal, so an unreadable image has to stop the test here.
    ASSERT_FALSE(expected.empty()) << "pefile cannot read the built image";
    win::DWORD error;
    std::vector<std::uint8_t> info = InfoOf(pe.bytes, &error);
    ASSERT_EQ(error, win::ERROR_SUCCESS);
    EXPECT_EQ(Sorted(OwnReport(info, expected)), Sorted(expected)) << pe32Plus;
  }
}

// zlib1.dll of the Debian package libz-mingw-w64, as a 32-bit and a 64-bit build.
TEST(VersionInfoReference, DebianPeFilesReadAsPefileReadsThem) {
  if (!HavePefile()) GTEST_SKIP() << "python3-pefile is not installed";
  const std::string files[] = {"/usr/i686-w64-mingw32/lib/zlib1.dll",
                               "/usr/x86_64-w64-mingw32/lib/zlib1.dll"};
  int checked = 0;
  for (const std::string& file : files) {
    std::vector<std::uint8_t> bytes = ReadHostFile(file);
    if (bytes.empty()) continue;
    const std::vector<std::string> expected = PefileReport(file);
    // Asks for more than a bare fixed line, so that a nearly empty report cannot count as
    // agreement.
    ASSERT_GT(expected.size(), 3u) << file;
    win::DWORD error;
    std::vector<std::uint8_t> info = InfoOf(bytes, &error);
    ASSERT_EQ(error, win::ERROR_SUCCESS) << file;
    EXPECT_EQ(Sorted(OwnReport(info, expected)), Sorted(expected)) << file;
    ++checked;
  }
  // One of the two files is enough for a result; with neither present the test is marked skipped
  // rather than passed.
  if (checked == 0) GTEST_SKIP() << "libz-mingw-w64 is not installed";
}

// Files of a new machine: a versioned image, a text and a folder named like an image.
class VersionMachine : public testing::Test {
 protected:
  // Writes straight to the host folder behind drive C:, with names in UTF-8, while the tests ask
  // for them through the win calls in the ANSI code page. Creating Folder.dll as a directory also
  // creates App above it.
  void SetUp() override {
    const std::filesystem::path app = std::filesystem::path(machine_.Dir()) / "drives/c/App";
    std::filesystem::create_directories(app / "Folder.dll");
    const PeImage pe = SamplePe(true);
    std::ofstream(app / "示例.dll", std::ios::binary)
        .write(reinterpret_cast<const char*>(pe.bytes.data()), pe.bytes.size());
    std::ofstream(app / "readme.txt") << "not an image";
  }
  testsupport::TempMachine machine_;
};

// The way the installer reads a file's version: size, buffer, fill, query the root.
TEST_F(VersionMachine, ReadsTheVersionOfAFileOnTheMachine) {
  const std::string name = win::Utf8ToAnsi("c:\\app\\示例.DLL");  // any letter case
  // The junk handle shows that the size call sets it to 0 itself.
  win::DWORD handle = 77;
  const win::DWORD size = win::GetFileVersionInfoSizeA(name, &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<std::uint8_t> buffer(size);
  ASSERT_TRUE(win::GetFileVersionInfoA(name, handle, size, buffer.data()));
  const win::VS_FIXEDFILEINFO* fixed = QueryFixed(buffer);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(QueryText(buffer, "\\StringFileInfo\\080403A8\\CompanyName"),
            win::Utf8ToAnsi("示例公司"));
}

TEST_F(VersionMachine, FilesWithoutVersionSayWhy) {
  // The codes tell apart a missing file in a folder that exists, a missing folder or drive, a file
  // that is no image, and a folder in place of a file.
  struct Case {
    const char* name;
    win::DWORD error;
  } cases[] = {
      {"C:\\App\\missing.dll", win::ERROR_FILE_NOT_FOUND},
      {"C:\\Nowhere\\x.dll", win::ERROR_PATH_NOT_FOUND},
      {"C:\\App\\readme.txt", win::ERROR_BAD_EXE_FORMAT},
      {"C:\\App\\Folder.dll", win::ERROR_ACCESS_DENIED},
      {"Q:\\x.dll", win::ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    win::SetLastError(kJunkError);
    win::DWORD handle = 77;
    EXPECT_EQ(win::GetFileVersionInfoSizeA(c.name, &handle), 0u) << c.name;
    EXPECT_EQ(win::GetLastError(), c.error) << c.name;
    EXPECT_EQ(handle, 0u) << c.name;
    std::vector<std::uint8_t> buffer(256);
    // The size call has just left the expected code in the last error. Without this reset, a fill
    // call that sets nothing would still pass.
    win::SetLastError(kJunkError);
    EXPECT_FALSE(win::GetFileVersionInfoA(c.name, 0, 256, buffer.data())) << c.name;
    EXPECT_EQ(win::GetLastError(), c.error) << c.name;
  }
}

}  // namespace
