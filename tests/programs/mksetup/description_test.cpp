// The JSON description: every value form maps onto the record fields, and every error names
// its place.
#include "programs/mksetup/description.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "programs/mksetup/jsonvalues.h"

namespace {

using mksetup::TDescription;

// A fixed time handed to the parser in place of the current one, so that the entry time of inline
// contents can be compared exactly.
const win::FILETIME kTime{0x11111111, 0x02222222};

// Relative names in "source" and "file" are looked up below baseDir. Tests that read files pass
// their own folder; the others keep the default.
TDescription Parse(const std::string& json, const std::string& baseDir = ".") {
  return mksetup::ParseDescription(json, baseDir, kTime);
}

// Deletes and recreates the folder, so leftovers of an earlier run cannot affect a test. The path
// goes through a POSIX shell in single quotes, so a name must not contain one. Each test uses its
// own name, because a second call with the same name wipes the first folder.
std::string TempFolder(const std::string& name) {
  std::string dir = testing::TempDir() + "/mksetup-desc-" + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

TEST(Description, HeaderTextsAndDefaults) {
  TDescription d = Parse(R"({
    "header": {"ProductName": "安装\u0000x", "DefaultDir": "{pf}\\星", "BackColor": "#112233",
               "Options": ["hoOwnAppDir", 2, "0x100"], "BeforeVersion": "0,5.0"},
    "LicenseText": "许可", "InfoAfterText": ""})");
  const TSetupDataHeader& h = d.Package.Data.Header;
  // The length is given because the text holds a NUL: two characters of two bytes each in code
  // page 936, then the NUL and the x make 6 bytes.
  EXPECT_EQ(h.ProductName, std::string("\xB0\xB2\xD7\xB0\0x", 6));
  // The description gives no ProductTitle, so it takes the product name.
  EXPECT_EQ(h.ProductTitle, h.ProductName);
  EXPECT_EQ(h.DefaultDir, "{pf}\\\xD0\xC7");
  // Red ends up in the lowest byte: #112233 has red 0x11, green 0x22 and blue 0x33, which gives
  // 0x332211.
  EXPECT_EQ(h.BackColor, 0x332211u);
  // The array mixes a flag name, a plain number and hexadecimal text; the values are combined with
  // OR.
  EXPECT_EQ(h.Options, hoOwnAppDir | hoMakeUninstaller | hoSolidBackground);
  // The default when MinVersion is left out. The low half holds the first version of a range and
  // the high half the second, each as major and minor byte: 0x0400 is 4.0 and 0x0333 is 3.51,
  // because 0x33 is 51.
  EXPECT_EQ(h.MinVersion, 0x03330400u);
  // "0,5.0" leaves the low half 0 and puts 5.0, as 0x0500, into the high half.
  EXPECT_EQ(h.BeforeVersion, 0x05000000u);
  EXPECT_EQ(d.Package.Data.LicenseText, "\xD0\xED\xBF\xC9");
  EXPECT_EQ(d.Package.Data.InfoAfterText, "");
  EXPECT_EQ(d.Output.Build.Mode, mksetup::TBlockMode::Deflated);
  EXPECT_EQ(d.Output.Layout, mksetup::TLayout::Flat);
}

// Covers the three ways to give a file's contents: "source" copies a file as it is, "text"
// converts to code page 936, and "bytes" takes a list of numbers or hexadecimal digits.
TEST(Description, FileEntriesFromSourceTextAndBytes) {
  std::string dir = TempFolder("files");
  std::ofstream(dir + "/prog.exe", std::ios::binary) << std::string("MZ\0\x90", 4);
  // The first line ends in a bare LF and the second in CR LF, so the test sees both that LF is
  // widened and that an existing CR LF is not doubled.
  std::ofstream(dir + "/readme.txt", std::ios::binary) << "第一行\n第二行\r\n";
  TDescription d = Parse(R"({"header": {"ProductName": "p"}, "files": [
    {"DestName": "{app}\\prog.exe", "source": "prog.exe", "version": "1.2.3.4",
     "FileTime": "2024-05-01 12:00:00", "CopyMode": "exKeepNewer",
     "Flags": ["fxSelfRegister", "fxRefCounted"], "Flags2": "fxCompareFileTime",
     "Attributes": ["FILE_ATTRIBUTE_READONLY", 32], "MinVersion": "3.1,0"},
    {"DestName": "a", "text": {"file": "readme.txt"}, "VersionMS": -1, "VersionLS": 7,
     "FileTime": 133590384000000000, "CopyMode": 9},
    {"bytes": [0, 255, 16], "Flags": 128},
    {"DestName": "b", "bytes": "de AD 00"}]})",
                         dir);
  const auto& files = d.Package.Data.Files;
  const auto& contents = d.Package.FileContents;
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(contents[0].Bytes(), std::string("MZ\0\x90", 4));
  // Each half packs two parts of the version, 16 bits apiece: 1.2 becomes 0x00010002 here and 3.4
  // becomes 0x00030004 below.
  EXPECT_EQ(files[0].VersionMS, 0x00010002);
  EXPECT_EQ(files[0].VersionLS, 0x00030004);
  // The entry names only fxCompareFileTime; the "version" text adds fxVersionKnown by itself.
  EXPECT_EQ(files[0].Flags2, fxCompareFileTime | fxVersionKnown);
  // The date text counts as 100-nanosecond steps since 1601 without any time zone shift. The
  // second entry gives the same moment as a number, so the two must agree.
  EXPECT_EQ(files[0].FileTime.dwHighDateTime, 133590384000000000ULL >> 32);
  EXPECT_EQ(files[0].FileTime.dwLowDateTime, 133590384000000000ULL & 0xFFFFFFFF);
  EXPECT_EQ(files[0].CopyMode, exKeepNewer);
  EXPECT_EQ(files[0].Flags, fxSelfRegister | fxRefCounted);
  // The named attribute is 1 and the plain number 32, together 0x21.
  EXPECT_EQ(files[0].Attributes, 0x21u);
  // The single minor digit of "3.1" stands for tens, so it is stored as 10 (0x0A) in the low half;
  // the 0 after the comma leaves the high half empty.
  EXPECT_EQ(files[0].MinVersion, 0x0000030Au);
  // A UTF-8 text file becomes code page 936 with CR LF line ends.
  EXPECT_EQ(contents[1].Bytes(), "\xB5\xDA\xD2\xBB\xD0\xD0\r\n\xB5\xDA\xB6\xFE\xD0\xD0\r\n");
  // The version halves are signed, so -1 is accepted as a value.
  EXPECT_EQ(files[1].VersionMS, -1);
  EXPECT_EQ(files[1].VersionLS, 7);
  EXPECT_EQ(files[1].Flags2, 0);  // numbers alone do not claim a known version
  EXPECT_EQ(files[1].FileTime, files[0].FileTime);
  EXPECT_EQ(files[1].CopyMode, 9);
  EXPECT_EQ(files[2].Flags, fxUninstallProgram);  // needs no DestName
  EXPECT_EQ(contents[2].Bytes(), std::string("\0\xFF\x10", 3));
  EXPECT_EQ(files[2].FileTime, kTime);  // inline data gets the description's time
  // Hexadecimal text may mix letter case and contain spaces between the bytes.
  EXPECT_EQ(contents[3].Bytes(), std::string("\xDE\xAD\0", 3));
}

TEST(Description, OtherEntryTypes) {
  // The six registry entries differ in how they give the root key (short name, long name,
  // hexadecimal text, number) and in the value type, since the stored data depends on both type
  // and JSON form.
  TDescription d = Parse(R"({"header": {"ProductName": "p"},
    "dirs": [{"DirName": "{app}\\d", "Flags": ["dxKeepAtUninstall", "dxRemoveAtEnd"]}],
    "icons": [{"IconName": "{group}\\i", "Target": "t", "Parameters": "p", "WorkingDir": "w",
               "IconFile": "f", "IconIndex": -2, "Flags": ["ixNeedTarget"]}],
    "ini": [{"Section": "s", "Key": "k", "Value": "v", "Flags": ["nxWriteValue", "nxOnlyNewKey"]}],
    "registry": [
      {"RootKey": "HKCU", "SubKey": "k", "ValueName": "n", "ValueType": "rdNumber", "ValueData": -1},
      {"RootKey": "HKEY_LOCAL_MACHINE", "SubKey": "k", "ValueType": "rdNumber", "ValueData": 258},
      {"RootKey": "0x80000000", "SubKey": "k", "ValueType": "rdBytes", "ValueData": [1, 2]},
      {"RootKey": "HKLM", "SubKey": "k", "ValueData": "文本", "Flags": ["gxBlankValueLater"]},
      {"RootKey": 2147483650, "SubKey": "k", "ValueType": "rdExpandText", "ValueData": "%x%"},
      {"RootKey": "HKLM", "SubKey": "k"}],
    "installDelete": [{"Name": "a", "DeleteKind": "dlFilesAndFolders"}],
    "uninstallDelete": [{"Name": "{app}\\b"}, {"Name": "C:\\c", "DeleteKind": 2}],
    "run": [{"FileName": "r", "Parameters": "p", "WorkingDir": "w", "Flags": ["rxDontWait"]}],
    "uninstallRun": [{"FileName": "u", "BeforeVersion": "0x05000500"}]})");
  const mksetup::TSetupContents& c = d.Package.Data;
  ASSERT_EQ(c.Dirs.size(), 1u);
  EXPECT_EQ(c.Dirs[0].Flags, dxKeepAtUninstall | dxRemoveAtEnd);
  // Entries that leave out MinVersion get the same default range as the header.
  EXPECT_EQ(c.Dirs[0].MinVersion, 0x03330400u);
  ASSERT_EQ(c.Icons.size(), 1u);
  EXPECT_EQ(c.Icons[0].IconFile, "f");
  EXPECT_EQ(c.Icons[0].IconIndex, -2);
  EXPECT_EQ(c.Icons[0].Flags, ixNeedTarget);
  ASSERT_EQ(c.IniEntries.size(), 1u);
  // A missing IniFile is not an error; it is kept as an empty name.
  EXPECT_EQ(c.IniEntries[0].IniFile, "");
  EXPECT_EQ(c.IniEntries[0].Flags, nxWriteValue | nxOnlyNewKey);
  ASSERT_EQ(c.RegEntries.size(), 6u);
  EXPECT_EQ(c.RegEntries[0].RootKey, 0x80000001u);
  // An rdNumber is stored as four bytes, lowest first. -1 becomes four 0xFF bytes, and 258, which
  // is 0x102, becomes 02 01 00 00 in the next entry.
  EXPECT_EQ(c.RegEntries[0].ValueData, "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(c.RegEntries[1].ValueData, std::string("\x02\x01\0\0", 4));
  EXPECT_EQ(c.RegEntries[2].RootKey, 0x80000000u);
  EXPECT_EQ(c.RegEntries[2].ValueType, rdBytes);
  EXPECT_EQ(c.RegEntries[2].ValueData, "\x01\x02");
  EXPECT_EQ(c.RegEntries[3].ValueType, rdText);  // ValueData without a type is text
  EXPECT_EQ(c.RegEntries[3].ValueData, "\xCE\xC4\xB1\xBE");
  EXPECT_EQ(c.RegEntries[3].Flags, gxBlankValueLater);
  // 2147483650 is 0x80000002, the same root key that the HKLM names stand for.
  EXPECT_EQ(c.RegEntries[4].RootKey, 0x80000002u);
  EXPECT_EQ(c.RegEntries[4].ValueType, rdExpandText);
  // With neither ValueType nor ValueData the entry concerns the key alone.
  EXPECT_EQ(c.RegEntries[5].ValueType, rdKeyOnly);
  EXPECT_EQ(c.InstallDeletes[0].DeleteKind, dlFilesAndFolders);
  // The entry gives no DeleteKind, so this is the default; the next one picks its kind by number.
  EXPECT_EQ(c.UninstallDeletes[0].DeleteKind, dlMatchingFiles);
  EXPECT_EQ(c.UninstallDeletes[1].DeleteKind, dlEmptyFolder);
  EXPECT_EQ(c.RunEntries[0].Flags, rxDontWait);
  EXPECT_EQ(c.RunEntries[0].WorkingDir, "w");
  // Hexadecimal text is taken as the packed range itself, without the comma form.
  EXPECT_EQ(c.UninstallRunEntries[0].BeforeVersion, 0x05000500u);
}

TEST(Description, OutputOptions) {
  // A slice size of 17 is the smallest accepted; the error cases below show 16 being refused.
  TDescription d = Parse(R"({"header": {"ProductName": "p"}, "output": {"compression": "stored",
    "sliceSize": 17, "layout": "disks", "dist": true,
    "singleFile": {"name": "ONE.BIN", "prefix": "MZ"}}})");
  EXPECT_EQ(d.Output.Build.Mode, mksetup::TBlockMode::Stored);
  EXPECT_EQ(d.Output.Build.SliceSize, 17u);
  EXPECT_EQ(d.Output.Layout, mksetup::TLayout::DiskFolders);
  EXPECT_TRUE(d.Output.Dist);
  // No separate switch exists in this JSON: giving the "singleFile" object is what turns the
  // option on.
  EXPECT_TRUE(d.Output.SingleFile);
  EXPECT_EQ(d.Output.SingleFileName, "ONE.BIN");
  EXPECT_EQ(d.Output.Prefix, "MZ");
}

// The pointer is compared exactly, while words need only occur somewhere in the message, so the
// wording around them can change. The JSON is a std::string because many cases are put together at
// run time.
struct TErrorCase {
  std::string json;
  const char* pointer;
  const char* words;
};

TEST(Description, ErrorsNameThePlace) {
  // A description with a header and the given lists.
  auto with = [](const char* lists) {
    // Supplies a valid header, so that the only thing wrong is in the list under test.
    return std::string(R"({"header": {"ProductName": "p"}, )") + lists + "}";
  };
  // The place depends on the kind of error. A missing field is reported at the object that lacks
  // it (/files/0), a bad value at its own field (/files/0/bytes), a bad flag at its position in
  // the array (/header/Options/0), and broken JSON or a wrong top level with an empty pointer. A
  // new case should contain a single error, because parsing stops at the exception and only one
  // place is compared.
  const TErrorCase cases[] = {
      {"{\"header\": ", "", "not valid JSON"},
      {"{\"header\": 0.060E4000}", "", "not valid JSON: a number is too large"},
      {"[]", "", "expected an object"},
      {"{}", "", "\"header\""},
      {R"({"header": {}})", "/header", "\"ProductName\" is required"},
      {R"({"header": {"ProductName": "😀"}})", "/header/ProductName", "code page 936"},
      {R"({"header": {"ProductName": ""}})", "/header/ProductName", "must not be empty"},
      {with(R"("files": [{"DestName": "", "text": "x"}])"), "/files/0/DestName",
       "must not be empty"},
      {with(R"("dirs": [{"DirName": ""}])"), "/dirs/0/DirName", "must not be empty"},
      {R"({"header": {"ProductName": "p", "Option": 1}})", "/header/Option", "unknown field"},
      // A key holding a NUL is refused at its own place, the NUL shown escaped.
      {R"({"header": {"ProductName": "p", "a\u0000b": 1}})", "/header/a\\u0000b",
       "unknown field \"a\\u0000b\""},
      {R"({"files": [{"DestName": "a", "text": "x", "\u0000": 1}], "header": {"ProductName": "p"}})",
       "/files/0/\\u0000", "unknown field"},
      {R"({"header": {"ProductName": "p", "Options": ["hoOwnAppDirr"]}})", "/header/Options/0",
       "unknown flag \"hoOwnAppDirr\""},
      {R"({"header": {"ProductName": "p", "BackColor": "#12345"}})", "/header/BackColor",
       "#RRGGBB"},
      {R"({"header": {"ProductName": "p", "MinVersion": "4.0"}})", "/header/MinVersion",
       "version range"},
      {R"({"header": {"ProductName": "p", "Options": 65536}})", "/header/Options", "out of range"},
      {with(R"("files": [{"DestName": "a", "text": "x", "Flags": ["fxSelfRegistr"]}])"),
       "/files/0/Flags/0", "unknown flag"},
      {with(R"("files": [{"DestName": "a"}])"), "/files/0", "exactly one"},
      {with(R"("files": [{"DestName": "a", "text": "x", "bytes": "00"}])"), "/files/0",
       "exactly one"},
      {with(R"("files": [{"text": "x"}])"), "/files/0", "\"DestName\""},
      {with(R"("files": [{"DestName": "a", "source": "missing.bin"}])"), "/files/0/source",
       "cannot read"},
      {with(R"("files": [{"DestName": "a", "source": "."}])"), "/files/0/source", "not a file"},
      {with(R"("files": [{"DestName": "a", "text": "x", "version": "1.2.3"}])"), "/files/0/version",
       "a.b.c.d"},
      {with(R"("files": [{"DestName": "a", "text": "x", "FileTime": "2023-02-29 00:00:00"}])"),
       "/files/0/FileTime", "YYYY-MM-DD"},
      {with(R"("files": [{"DestName": "a", "bytes": "0g"}])"), "/files/0/bytes", "hexadecimal"},
      {with(R"("icons": [{"IconName": "i", "Target": "t", "IconIndex": 3000000000}])"),
       "/icons/0/IconIndex", "out of range"},
      {with(R"("registry": [{"RootKey": "HKLM", "SubKey": "k", "ValueType": "rdNumber",
                             "ValueData": "12"}])"),
       "/registry/0/ValueData", "number"},
      {with(R"("registry": [{"SubKey": "k"}])"), "/registry/0", "RootKey"},
      {with(R"("registry": [{"RootKey": "HKEY_LOCAL", "SubKey": "k"}])"), "/registry/0/RootKey",
       "unknown name"},
      {with(R"("dirs": {"DirName": "x"})"), "/dirs", "expected an array"},
      // What the uninstall would refuse to carry out: a deletion below a path that is not a
      // full one, a key record for the root key itself.
      {with(R"("uninstallDelete": [{"Name": "*.log"}])"), "/uninstallDelete/0/Name", "full path"},
      {with(R"("uninstallDelete": [{"Name": "C:x"}])"), "/uninstallDelete/0/Name", "full path"},
      {with(R"("uninstallDelete": [{"Name": "{sd}"}])"), "/uninstallDelete/0/Name", "full path"},
      {with(R"("uninstallDelete": [{"Name": "{groupname}\\x"}])"), "/uninstallDelete/0/Name",
       "full path"},
      {with(R"("uninstallDelete": [{"Name": "{app}x"}])"), "/uninstallDelete/0/Name", "full path"},
      {with(R"("uninstallDelete": [{"Name": "{%TEMP}\\x"}])"), "/uninstallDelete/0/Name",
       "full path"},
      {with(R"("registry": [{"RootKey": "HKCU", "SubKey": "\\", "Flags": ["gxRemoveKeyLater"]}])"),
       "/registry/0/SubKey", "root key"},
      {with(
           R"("registry": [{"RootKey": "HKCU", "SubKey": "", "Flags": ["gxRemoveEmptyKeyLater"]}])"),
       "/registry/0/SubKey", "must not be empty"},
      {with(R"("run": [{"FileName": 5}])"), "/run/0/FileName", "string"},
      {with(R"("output": {"sliceSize": 16})"), "/output/sliceSize", "17"},
      {with(R"("output": {"layout": "tree"})"), "/output/layout", "disks"},
      {with(R"("LicenseText": {"file": "none.txt"})"), "/LicenseText/file", "cannot read"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      Parse(c.json);
      // Reached only if the parser accepted the JSON. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const mksetup::EDescriptionError& e) {
      EXPECT_EQ(e.Pointer, c.pointer) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

// The counterpart of the "full path" errors above. {app} may stand alone, whereas {sd} alone is
// refused there and accepted here only with a path behind it.
TEST(Description, UninstallDeletionsBelowAFullPathAreAccepted) {
  for (const char* name : {"{app}", "{app}\\*.log", "C:\\Temp\\*.*", "\\\\srv\\share\\x", "{sd}\\x",
                           "{userdesktop}\\x", "{group}\\x"}) {
    std::string escaped;  // as JSON writes it
    // The name is pasted into JSON text, where a backslash must be doubled: C:\Temp\*.* goes in as
    // C:\\Temp\\*.*.
    for (const char* c = name; *c; ++c)
      escaped += *c == '\\' ? "\\\\" : std::string(1, *c);
    const std::string json =
        std::string(R"({"header": {"ProductName": "p"}, "uninstallDelete": [{"Name": ")") +
        escaped + R"("}]})";
    SCOPED_TRACE(json);
    EXPECT_EQ(Parse(json).Package.Data.UninstallDeletes.size(), 1u);
  }
}

TEST(Description, FileErrorsNameTheFileAndTheLine) {
  std::string dir = TempFolder("read");
  // The emoji has no form in code page 936, so converting this text must fail, at a known
  // position.
  std::ofstream(dir + "/info.txt") << "第一行\n第二行有😀\n";
  std::ofstream(dir + "/d.json") << R"({"header": {"ProductName": "p"},
                                      "InfoBeforeText": {"file": "info.txt"}})";
  try {
    // Only the description's path is passed, yet info.txt is found: relative names are resolved
    // from the description's own folder, not the current one.
    mksetup::ReadDescription(dir + "/d.json");
    ADD_FAILURE() << "no error";
  } catch (const mksetup::EDescriptionError& e) {
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the file's path and then the JSON pointer.
    EXPECT_EQ(std::string(e.what()).rfind(dir + "/d.json: /InfoBeforeText/file: ", 0), 0u)
        << e.what();
    // Columns count characters, not bytes: four characters precede the emoji on the second line,
    // so it is column 5, although they take 12 bytes in UTF-8.
    EXPECT_NE(std::string(e.what()).find("line 2, column 5"), std::string::npos) << e.what();
  }
  EXPECT_THROW(mksetup::ReadDescription(dir + "/absent.json"), Exception);
}

TEST(Description, BundledExamplesParse) {
  for (const char* example : {"demo/demo.json", "multidisk/multidisk.json"}) {
    SCOPED_TRACE(example);
    // The build must define ANZHUANG_SOURCE_DIR as a string. Files that the examples name as
    // sources are read during parsing, so they have to be present as well.
    TDescription d =
        mksetup::ReadDescription(std::string(ANZHUANG_SOURCE_DIR) + "/examples/" + example);
    EXPECT_FALSE(d.Package.Data.Files.empty());
  }
}

}  // namespace
