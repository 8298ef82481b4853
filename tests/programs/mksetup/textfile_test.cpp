// Text files as people save them: each encoding's bytes end up in SETUP.0 as code page 936
// with CR LF line ends (read back with the setup program's reader), or give an exact error.
#include "programs/mksetup/textfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "programs/mksetup/description.h"
#include "programs/mksetup/package.h"
#include "setup/setupdata.h"
#include "zlibio/bytesource.h"

namespace {

// A fixed time for the parser, so results do not depend on the clock.
const win::FILETIME kTime{0, 0x01D00000};

// Starts from an empty folder on every run. The name ends up between single quotes in a shell
// command, so it must not contain one.
std::string TempFolder(const std::string& name) {
  std::string dir = testing::TempDir() + "/mksetup-text-" + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

// `{file}` in a text stands for the quoted path of the license file.
std::string WithFile(std::string text, const std::string& path) {
  // Replaces one mark per round until none is left; 6 is the length of the mark. The search
  // restarts at the beginning each time, so a path that itself contained the mark would keep the
  // loop going forever.
  for (size_t at; (at = text.find("{file}")) != std::string::npos;)
    text.replace(at, 6, "\"" + path + "\"");
  return text;
}

// The license text as setup reads it back from SETUP.0.
std::string LicenseInSetupData(const mksetup::TDescription& desc) {
  // Goes through a whole build and the setup program's reader, so the text is checked as
  // installed, not just as parsed.
  mksetup::TBuiltPackage built = mksetup::BuildPackage(desc.Package, {});
  TMemorySource source(built.SetupData);
  // The record read lives only until the end of this statement; the text is copied into the return
  // value before that.
  return ReadSetupData(source, 0, {true, 0x0400})->LicenseText;
}

// One row of the table. A row either succeeds, with the bytes and perhaps a note to compare, or
// fails, with the error text to compare. The expected error and the note may contain {file}, which
// the test replaces by the quoted path.
struct TEncodingCase {
  const char* name;
  // Rows with NUL bytes give their length, as a plain literal would end at the first one. Where a
  // letter such as f follows a hexadecimal escape, the literal is split in two, or the letter
  // would be read as part of the escape.
  std::string bytes;     // the license file
  const char* encoding;  // the "encoding" field, or nullptr
  std::string expected;  // the bytes in SETUP.0, or the exact error after "/LicenseText/file: "
  // Decides how expected is read: true for an error text, false for bytes.
  bool fails;
  std::string note;  // the note on the assumed encoding, if any
};

// Two lines of text with LF ends; kAnsi is the same text in code page 936 with CR LF ends. The
// seven characters take 2 bytes each there, so with two line ends kAnsi has 18 bytes.
const std::string kUtf8 = "许可协议\n第二行\n";
const std::string kAnsi = "\xD0\xED\xBF\xC9\xD0\xAD\xD2\xE9\r\n\xB5\xDA\xB6\xFE\xD0\xD0\r\n";

// UTF-16 of "许可\n协议" (little-endian), after the mark.
const std::string kUtf16LE("\xB8\x8B\xEF\x53\n\0\x4F\x53\xAE\x8B", 10);

// The rows show how an encoding is settled. A byte-order mark decides first, and an encoding field
// that contradicts it is an error. Without a mark the field decides. With neither, bytes that are
// valid UTF-8 are taken as UTF-8, and others as GBK with a note, or refused if they are not GBK
// either. So D0 A1 D0 A1 gives different text with and without the field. UTF-16 is recognised
// only by its mark; without one, its NUL bytes cause the error.
const TEncodingCase kCases[] = {
    {"UTF-8", kUtf8, nullptr, kAnsi, false, ""},
    {"UTF-8 with a mark", "\xEF\xBB\xBF" + kUtf8, nullptr, kAnsi, false, ""},
    {"UTF-8 with a mark, encoding utf-8", "\xEF\xBB\xBF" + kUtf8, "utf-8", kAnsi, false, ""},
    // Traditional characters: in GBK, not in GB2312.
    {"GBK",
     "\xD4S\xBF\xC9\x85"
     "f\xD7h\n",
     nullptr,
     "\xD4S\xBF\xC9\x85"
     "f\xD7h\r\n",
     false, "{file} was read as GBK (code page 936): 0xD4 0x53 at byte 0 (line 1) is not UTF-8"},
    {"GB2312", "\xD0\xED\xBF\xC9\xD0\xAD\xD2\xE9\n\xB5\xDA\xB6\xFE\xD0\xD0\n", nullptr, kAnsi,
     false, "{file} was read as GBK (code page 936): 0xD0 0xED at byte 0 (line 1) is not UTF-8"},
    {"GBK, encoding gbk", "\xD0\xED\xBF\xC9\n", "gbk", "\xD0\xED\xBF\xC9\r\n", false, ""},
    // "小小" in GBK is also valid UTF-8 ("СС"): without the field it is taken as UTF-8.
    {"GBK that is valid UTF-8", "\xD0\xA1\xD0\xA1", nullptr, "\xA7\xB3\xA7\xB3", false, ""},
    {"GBK that is valid UTF-8, encoding gbk", "\xD0\xA1\xD0\xA1", "gbk", "\xD0\xA1\xD0\xA1", false,
     ""},
    {"UTF-16LE with a mark", "\xFF\xFE" + kUtf16LE, nullptr, "\xD0\xED\xBF\xC9\r\n\xD0\xAD\xD2\xE9",
     false, ""},
    {"UTF-16BE with a mark", std::string("\xFE\xFF\x8B\xB8\0\r\0\n\x53\x4F", 10), nullptr,
     "\xD0\xED\r\n\xD0\xAD", false, ""},
    {"mixed line ends", "a\rb\r\nc\nd", nullptr, "a\r\nb\r\nc\r\nd", false, ""},
    {"empty", "", nullptr, "", false, ""},
    {"only a mark", "\xEF\xBB\xBF", nullptr, "", false, ""},
    {"invalid bytes", "\xD6\xD0\xCE\xC4\n\xFF", nullptr,
     "{file} is neither UTF-8 nor GBK (code page 936): 0xD6 0xD0 at byte 0 (line 1) is not UTF-8, "
     "0xFF at byte 5 (line 2) is not GBK",
     true, ""},
    {"a character outside code page 936", "第一行\n有😀\n", nullptr,
     "{file}: the character \"😀\" (U+1F600, line 2, column 2) cannot be written in code page 936",
     true, ""},
    {"outside code page 936, UTF-16LE", std::string("\xFF\xFEx\0\n\0\x3D\xD8\x00\xDE", 10), nullptr,
     "{file}: the character \"😀\" (U+1F600, line 2, column 1) cannot be written in code page 936",
     true, ""},
    {"GBK, encoding utf-8", "ab\n\xD6\xD0", "utf-8",
     "{file} is not UTF-8: 0xD6 0xD0 at byte 3 (line 2)", true, ""},
    {"UTF-8 cut off, encoding utf-8", "ab\xE4\xB8", "utf-8",
     "{file} is not UTF-8: 0xE4 0xB8 at byte 2 (line 1, cut off by the end of the file)", true, ""},
    {"UTF-8 mark, then GBK", "\xEF\xBB\xBF\xD6\xD0", nullptr,
     "{file} starts with a UTF-8 byte-order mark but is not UTF-8: 0xD6 0xD0 at byte 3 (line 1)",
     true, ""},
    {"a mark against the encoding", "\xEF\xBB\xBF" + kUtf8, "gbk",
     "{file} starts with a UTF-8 byte-order mark, but its \"encoding\" says GBK (code page 936)",
     true, ""},
    {"UTF-16LE with a mark, encoding utf-8", "\xFF\xFE" + kUtf16LE, "utf-8",
     "{file} starts with a UTF-16LE byte-order mark, but its \"encoding\" says UTF-8", true, ""},
    {"UTF-16LE without a mark", std::string("a\0b\0", 4), nullptr,
     "{file} holds a NUL byte: 0x00 at byte 1 (line 1); a text has none (UTF-16 needs a "
     "byte-order mark)",
     true, ""},
    {"UTF-16LE, odd length", std::string("\xFF\xFEx\0\n\0y", 7), nullptr,
     "{file} starts with a UTF-16LE byte-order mark but is not UTF-16LE: 0x79 at byte 6 (line 2, "
     "cut off by the end of the file)",
     true, ""},
    {"UTF-16LE, lone surrogate", std::string("\xFF\xFEx\0\x00\xDCy\0", 8), nullptr,
     "{file} starts with a UTF-16LE byte-order mark but is not UTF-16LE: 0x00 0xDC at byte 4 "
     "(line 1)",
     true, ""},
    {"invalid, encoding gbk", "ok\xFF", "gbk",
     "{file} is not GBK (code page 936): 0xFF at byte 2 (line 1)", true, ""},
};

TEST(TextFile, EachEncodingInSetupData) {
  const std::string dir = TempFolder("table");
  const std::string path = dir + "/license.txt";
  for (const TEncodingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row overwrites the same file. The unnamed stream is closed at the end of this
    // statement, so the bytes are on disk before the description is parsed.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    // The LicenseText object stays open here so that the encoding field can be added; the two
    // braces below close it and the outer object. The file name is relative to dir, but messages
    // give the full path.
    std::string json = R"({"header": {"ProductName": "p"}, "LicenseText": {"file": "license.txt")";
    if (c.encoding) json += std::string(R"(, "encoding": ")") + c.encoding + "\"";
    json += "}}";
    try {
      mksetup::TDescription desc = mksetup::ParseDescription(json, dir, kTime);
      // Reached only if parsing threw nothing, which is wrong for a row that should fail.
      EXPECT_FALSE(c.fails) << "expected an error";
      EXPECT_EQ(LicenseInSetupData(desc), c.expected);
      if (c.note.empty()) {
        EXPECT_TRUE(desc.Notes.empty());
      } else {
        // Stops before the index below if there is no note.
        ASSERT_EQ(desc.Notes.size(), 1u);
        EXPECT_EQ(desc.Notes[0], "/LicenseText/file: " + WithFile(c.note, path));
      }
    } catch (const mksetup::EDescriptionError& e) {
      EXPECT_TRUE(c.fails) << e.what();
      EXPECT_EQ(e.Pointer, "/LicenseText/file");
      EXPECT_EQ(e.Detail, WithFile(c.expected, path));
      // ValidUtf8 leaves valid text as it is, so equality means the message is valid UTF-8, even
      // when the file it complains about is not.
      EXPECT_EQ(mksetup::ValidUtf8(e.what()), e.what());
    }
  }
}

// The information texts and text file entries go through the same reader, each with its
// own note.
TEST(TextFile, EveryTextFromAFileIsReadAlike) {
  const std::string dir = TempFolder("places");
  std::ofstream(dir + "/gbk.txt", std::ios::binary) << "\xD0\xED\xBF\xC9\n";
  // Names one GBK file in four places; each must be converted and get its own note, though the
  // file is the same.
  mksetup::TDescription desc = mksetup::ParseDescription(R"({"header": {"ProductName": "p"},
    "LicenseText": {"file": "gbk.txt"}, "InfoBeforeText": {"file": "gbk.txt"},
    "InfoAfterText": {"file": "gbk.txt"},
    "files": [{"DestName": "a.txt", "text": {"file": "gbk.txt"}}]})",
                                                         dir, kTime);
  const std::string ansi = "\xD0\xED\xBF\xC9\r\n";
  EXPECT_EQ(desc.Package.Data.LicenseText, ansi);
  EXPECT_EQ(desc.Package.Data.InfoBeforeText, ansi);
  EXPECT_EQ(desc.Package.Data.InfoAfterText, ansi);
  // The text of a file entry becomes that file's contents, with its line ends converted too.
  EXPECT_EQ(desc.Package.FileContents.at(0).Bytes(), ansi);
  ASSERT_EQ(desc.Notes.size(), 4u);
  // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
  // rest of the note open. The entry under files comes last in the notes, after the three header
  // texts.
  EXPECT_EQ(desc.Notes[3].rfind("/files/0/text/file: \"" + dir + "/gbk.txt\" was read as GBK", 0),
            0u)
      << desc.Notes[3];
}

TEST(TextFile, NotesAndErrorsOfAFileNameTheDescription) {
  const std::string dir = TempFolder("notes");
  std::ofstream(dir + "/gbk.txt", std::ios::binary) << "\xD0\xED\xBF\xC9";
  std::ofstream(dir + "/d.json") << R"({"header": {"ProductName": "p"},
                                       "LicenseText": {"file": "gbk.txt"}})";
  // Reads the description from disk, so gbk.txt is looked up in the description's own folder, and
  // the note starts with the description's path. ParseDescription, given only text, starts its
  // notes at the field.
  mksetup::TDescription desc = mksetup::ReadDescription(dir + "/d.json");
  ASSERT_EQ(desc.Notes.size(), 1u);
  EXPECT_EQ(desc.Notes[0].rfind(dir + "/d.json: /LicenseText/file: ", 0), 0u) << desc.Notes[0];
}

// The test creates no file x, yet the error is about the encoding: its name is checked before the
// file matters. The pointer names the encoding field, not the file field.
TEST(TextFile, UnknownEncodingNamesTheChoices) {
  try {
    mksetup::ParseDescription(
        R"({"header": {"ProductName": "p"}, "LicenseText": {"file": "x", "encoding": "big5"}})",
        ".", kTime);
    ADD_FAILURE() << "no error";
  } catch (const mksetup::EDescriptionError& e) {
    EXPECT_EQ(e.Pointer, "/LicenseText/encoding");
    EXPECT_EQ(e.Detail, "expected \"utf-8\" or \"gbk\"");
  }
}

TEST(TextFile, ValidUtf8ShowsOtherBytesInHexadecimal) {
  // Pairs of input and expected output. Each byte that is not part of valid UTF-8 turns into four
  // characters, a backslash, x and two digits, while valid text around it stays. ED A0 80 would
  // decode to U+D800, which UTF-8 does not allow.
  const std::pair<std::string, std::string> cases[] = {
      {"plain 安装", "plain 安装"},
      {"\xFF at 0", "\\xFF at 0"},
      {"\xD6\xD0\xCE\xC4", "\\xD6\\xD0\\xCE\\xC4"},  // GBK bytes
      {"\xE4\xB8", "\\xE4\\xB8"},                    // cut off
      {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong "/"
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(mksetup::ValidUtf8(in), out);
}

}  // namespace
