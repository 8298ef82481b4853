#include "platform/kernel32/profile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;
namespace fs = std::filesystem;

constexpr DWORD kJunk = 0xDEADBEEF;

const char* const kFile = "C:\\app\\test.ini";

// A new Windows NT 4.0 machine (drive C:, its Windows folder C:\WINNT) with a folder C:\app.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateDirectoryA("C:\\app", nullptr)); }
  std::string Host(const std::string& relative) const {
    return machine_.Dir() + "/drives/c/" + relative;
  }
  void Put(const std::string& relative, const std::string& text) const {
    std::ofstream(Host(relative), std::ios::binary) << text;
  }
  std::string Get(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sets the host file's modification time to the second, to the nanosecond.
  void Touch(const std::string& relative, std::time_t seconds, long nanoseconds) const {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), times, 0), 0);
  }
  std::string Read(const char* section, const char* key) const {
    char buffer[64];
    DWORD n = GetPrivateProfileStringA(section, key, "?", buffer, sizeof buffer, kFile);
    return std::string(buffer, n);
  }

  testsupport::TempMachine machine_;
};

const std::string kText =
    "[section1]\r\n"
    "name1=val1\r\n"
    "name2=\"val2\"\r\n"
    "name3\r\n"
    "name4=a\r\n"
    "; comment=x\r\n"
    "[section2]\r\n"
    "LARGE=1234567890\r\n"
    "quoted='q'\r\n"
    "empty=\r\n"
    "[Empty]\r\n";

TEST_F(ProfileTest, GetPrivateProfileStringCases) {
  Put("app/test.ini", kText);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    DWORD result;
    std::string buffer;  // the bytes up to the result, plus the NULs that follow
  } cases[] = {
      /* 0 */ {"section1", "name1", "def", 260, 4, std::string("val1\0", 5)},
      /* 1 */ {"SECTION1", "NAME1", "def", 260, 4, std::string("val1\0", 5)},
      /* 2 */ {"section1", "name2", "def", 260, 4, std::string("val2\0", 5)},  // quotes go
      /* 3 */ {"section2", "quoted", "def", 260, 1, std::string("q\0", 2)},
      /* 4 */ {"section1", "name3", "def", 260, 3, std::string("def\0", 4)},  // no "=": no key
      /* 5 */ {"section1", "missing", "def  ", 260, 3, std::string("def\0", 4)},
      /* 6 */ {"section1", "missing", nullptr, 260, 0, std::string("\0", 1)},
      /* 7 */ {"nosection", "name1", "def", 260, 3, std::string("def\0", 4)},
      /* 8 */ {"section2", "empty", "def", 260, 0, std::string("\0", 1)},
      /* 9 */ {"section2", "LARGE", "def", 5, 4, std::string("1234\0", 5)},  // cut: size - 1
      /* 10 */ {"section1", "missing", "default", 4, 3, std::string("def\0", 4)},
      /* 11 */
      {"section1", nullptr, "def", 260, 18,
       std::string("name1\0name2\0name4\0\0", 19)},  // keys; no bare line, comment
      /* 12 */ {"section1", nullptr, "def", 10, 8, std::string("name1\0na\0\0", 10)},  // size - 2
      /* 13 */ {nullptr, nullptr, "def", 260, 24, std::string("section1\0section2\0Empty\0\0", 25)},
      /* 14 */ {nullptr, nullptr, "def", 12, 10, std::string("section1\0s\0\0", 12)},
      /* 15 */ {"Empty", nullptr, "def", 260, 3, std::string("def\0", 4)},  // no keys: default
      /* 16 */ {"section1", "", "def", 260, 3, std::string("def\0", 4)},
      /* 17 */ {" section1 ", " name1 ", "def", 260, 4, std::string("val1\0", 5)},
  };
  int row = 0;
  for (const Case& c : cases) {
    std::string buffer(300, 'x');
    DWORD result = GetPrivateProfileStringA(c.section, c.key, c.def, buffer.data(), c.size, kFile);
    EXPECT_EQ(result, c.result) << "row " << row;
    EXPECT_EQ(buffer.substr(0, c.buffer.size()), c.buffer) << "row " << row;
    ++row;
  }
  // No buffer at all.
  EXPECT_EQ(GetPrivateProfileStringA("section1", "name1", "def", nullptr, 10, kFile), 0u);
}

TEST_F(ProfileTest, MissingFileGivesDefaultAndFileNotFound) {
  char buffer[20];
  SetLastError(kJunk);
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", buffer, sizeof buffer, kFile), 4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  SetLastError(kJunk);
  EXPECT_EQ(
      GetPrivateProfileStringA("s", "k", "dflt", buffer, sizeof buffer, "C:\\nofolder\\x.ini"), 4u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, GetPrivateProfileInt) {
  Put("app/test.ini",
      "[n]\r\nplain=42\r\nneg=-1\r\nhex=0x1F\r\ntext=abc\r\nmixed=12ab\r\nempty=\r\n"
      "quoted=\"7\"\r\nwrap=4294967296\r\ncapitalx=0X1F\r\n");
  struct Case {
    const char* key;
    int def;
    UINT result;
  } cases[] = {
      {"plain", -1, 42}, {"neg", 5, 4294967295u}, {"hex", 0, 31},    {"text", 5, 0},
      {"mixed", 5, 12},  {"empty", 5, 5},         {"missing", 9, 9}, {"quoted", 0, 7},
      {"wrap", 5, 0},    {"capitalx", 5, 0},  // only "0x" in lower case starts a hexadecimal number
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileIntA("n", c.key, c.def, kFile), c.result) << c.key;
}

// Each write, then the whole file as Windows leaves it.
TEST_F(ProfileTest, WritePrivateProfileStringCases) {
  const std::string start = "; keep me\r\n[App]\r\nkey=old\r\nother = 1\r\n\r\n[Second]\r\nk=v\r\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    BOOL result;
    std::string file;
  } cases[] = {
      /* 0 */ {"app", "KEY", "new", TRUE,
               "; keep me\r\n[App]\r\nkey=new\r\nother = 1\r\n\r\n[Second]\r\nk=v\r\n"},
      /* 1 */
      {"App", "added", "", TRUE,
       "; keep me\r\n[App]\r\nkey=old\r\nother = 1\r\nadded=\r\n\r\n[Second]\r\nk=v\r\n"},
      /* 2 */ {"New", "a", "  b", TRUE, start + "[New]\r\na=b\r\n"},
      /* 3 */
      {"App", "key", nullptr, TRUE, "; keep me\r\n[App]\r\nother = 1\r\n\r\n[Second]\r\nk=v\r\n"},
      /* 4 */ {"App", "nokey", nullptr, TRUE, start},
      /* 5 */
      {"second", nullptr, nullptr, TRUE, "; keep me\r\n[App]\r\nkey=old\r\nother = 1\r\n\r\n"},
      /* 6 */ {"nosection", nullptr, "x", TRUE, start},
      /* 7 */ {nullptr, "key", "x", FALSE, start},
      /* 8 */ {nullptr, nullptr, nullptr, FALSE, start},  // the flush always returns FALSE
      /* 9 */ {"App", "key", "two\r\nlines", FALSE, start},
      /* 10 */ {"App", "a=b", "x", FALSE, start},
      // The lines before the first header form the section "" (a comment here).
      /* 11 */ {"", "k", "v", TRUE, "; keep me\r\nk=v\r\n" + start.substr(11)},
  };
  int row = 0;
  for (const Case& c : cases) {
    Put("app/test.ini", start);
    SetLastError(kJunk);
    EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, kFile), c.result)
        << "row " << row;
    EXPECT_EQ(Get("app/test.ini"), c.file) << "row " << row;
    ++row;
  }
  Put("app/test.ini", start);
  SetLastError(kJunk);
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "key", "x", kFile));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The flush fails without an error: nothing was held back.
  SetLastError(kJunk);
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, kFile));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

// What a write of an empty key makes, a read of it finds; a missing file lists no sections
// (it gives no default, as an empty file does not).
TEST_F(ProfileTest, EmptyKeyAndSectionListOfAMissingFile) {
  EXPECT_TRUE(WritePrivateProfileStringA("s", "", "v", kFile));
  EXPECT_EQ(Get("app/test.ini"), "[s]\r\n=v\r\n");
  EXPECT_EQ(Read("s", ""), "v");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "dflt", buffer, sizeof buffer,
                                     "C:\\app\\none.ini"),
            0u);
  EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
}

// A header written with blanks inside the brackets names the section without them.
TEST_F(ProfileTest, SpacedSectionHeaderIsFoundByItsName) {
  Put("app/test.ini", "[ spaced ]\r\nk=v\r\n");
  EXPECT_EQ(Read("spaced", "k"), "v");
  EXPECT_EQ(Read(" spaced ", "k"), "v");
  char names[16];
  EXPECT_EQ(GetPrivateProfileSectionNamesA(names, sizeof names, kFile), 7u);
  EXPECT_EQ(std::string(names, 8), std::string("spaced\0\0", 8));
  EXPECT_TRUE(WritePrivateProfileStringA("Spaced", "k", "w", kFile));
  EXPECT_EQ(Get("app/test.ini"), "[ spaced ]\r\nk=w\r\n");
}

TEST_F(ProfileTest, EmptySectionNameMakesAnEmptyHeader) {
  EXPECT_TRUE(WritePrivateProfileStringA("", "k", "v", kFile));
  EXPECT_EQ(Get("app/test.ini"), "[]\r\nk=v\r\n");
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileStringA("", "k", "", buffer, sizeof buffer, kFile), 1u);
}

TEST_F(ProfileTest, WriteCreatesFileOnlyWhenItsFolderExists) {
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "v", "C:\\app\\new.ini"));
  EXPECT_EQ(Get("app/new.ini"), "[s]\r\nk=v\r\n");
  // Deleting from a file that is not there succeeds and creates nothing.
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", nullptr, "C:\\app\\none.ini"));
  EXPECT_FALSE(fs::exists(Host("app/none.ini")));
  SetLastError(kJunk);
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "C:\\nofolder\\new.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileTest, ReadOnlyFileRefusesWrites) {
  Put("app/test.ini", kText);
  ASSERT_TRUE(SetFileAttributesA(kFile, FILE_ATTRIBUTE_READONLY));
  SetLastError(kJunk);
  EXPECT_FALSE(WritePrivateProfileStringA("section1", "name1", "changed", kFile));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Get("app/test.ini"), kText);
  ASSERT_TRUE(SetFileAttributesA(kFile, FILE_ATTRIBUTE_NORMAL));
}

TEST_F(ProfileTest, BareNameAndWinIniLiveInTheWindowsFolder) {
  fs::remove(Host("WINNT/WIN.INI"));  // made again by the first write
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "v", "bare.ini"));
  EXPECT_EQ(Get("WINNT/bare.ini"), "[s]\r\nk=v\r\n");
  EXPECT_TRUE(WriteProfileStringA("Fonts", "\xCB\xCE\xCC\xE5 (TrueType)", "SIMSUN.TTF"));
  EXPECT_EQ(Get("WINNT/WIN.INI"), "[Fonts]\r\n\xCB\xCE\xCC\xE5 (TrueType)=SIMSUN.TTF\r\n");
  char buffer[32];
  EXPECT_EQ(GetProfileStringA("fonts", "\xCB\xCE\xCC\xE5 (truetype)", "", buffer, sizeof buffer),
            10u);
  EXPECT_STREQ(buffer, "SIMSUN.TTF");
  EXPECT_EQ(GetPrivateProfileStringA("fonts", "\xCB\xCE\xCC\xE5 (TrueType)", "", buffer,
                                     sizeof buffer, nullptr),
            10u);
  EXPECT_EQ(GetProfileIntA("fonts", "missing", 3), 3u);
}

TEST_F(ProfileTest, SectionCalls) {
  Put("app/test.ini", kText);
  char buffer[64];
  EXPECT_EQ(GetPrivateProfileSectionA("SECTION1", buffer, sizeof buffer, kFile), 38u);
  EXPECT_EQ(std::string(buffer, 39),
            std::string("name1=val1\0name2=\"val2\"\0name3\0name4=a\0\0", 39));
  EXPECT_EQ(GetPrivateProfileSectionA("section1", buffer, 12, kFile), 10u);
  EXPECT_EQ(std::string(buffer, 12), std::string("name1=val1\0\0", 12));
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer, sizeof buffer, kFile), 24u);

  // The lines are written as given: a key given twice stays twice and a read finds the first.
  ASSERT_TRUE(WritePrivateProfileSectionA("section2", "a=1\0 b = 2\0junk\0A=3\0", kFile));
  EXPECT_EQ(GetPrivateProfileSectionA("section2", buffer, sizeof buffer, kFile), 12u);
  EXPECT_EQ(std::string(buffer, 13), std::string("a=1\0b=2\0A=3\0\0", 13));
  EXPECT_EQ(Read("section2", "A"), "1");
  ASSERT_TRUE(WritePrivateProfileSectionA("section1", nullptr, kFile));
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer, sizeof buffer, kFile), 15u);
  EXPECT_EQ(std::string(buffer, 16), std::string("section2\0Empty\0\0", 16));
}

// Reads keep the parsed file while its size, time and inode stay; a file unchanged for an
// hour is kept, so each change below is seen only through what it changes in the stamp.
// Every case starts from its own time, so that no case finds the one before it kept.
TEST_F(ProfileTest, ReadsSeeChangesMadeBehindTheKeptFile) {
  std::time_t start = 0;
  struct Case {
    const char* name;
    std::function<void()> change;  // makes key "k" read "bbbb" instead of "aaaa"
  } cases[] = {
      {"same size, time one nanosecond later",
       [&] {
         Put("app/test.ini", "[s]\r\nk=bbbb\r\n");
         Touch("app/test.ini", start, 2);
       }},
      {"same size and time, another inode",
       [&] {
         Put("app/new.ini", "[s]\r\nk=bbbb\r\n");
         Touch("app/new.ini", start, 1);
         fs::rename(Host("app/new.ini"), Host("app/test.ini"));
       }},
      {"same time, longer",
       [&] {
         Put("app/test.ini", "[s]\r\nk=bbbb\r\n\r\n");
         Touch("app/test.ini", start, 1);
       }},
  };
  start = std::time(nullptr) - 3600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start -= 10;
    Put("app/test.ini", "[s]\r\nk=aaaa\r\n");
    Touch("app/test.ini", start, 1);
    EXPECT_EQ(Read("s", "k"), "aaaa");
    EXPECT_EQ(Read("s", "k"), "aaaa");
    c.change();
    EXPECT_EQ(Read("s", "k"), "bbbb");
  }
}

// A change in the same step of the file system's clock keeps size and time: a file changed
// just now is therefore read afresh every time.
TEST_F(ProfileTest, ReadsOfAJustChangedFileSeeASameStampChange) {
  const std::time_t now = std::time(nullptr);
  Put("app/test.ini", "[s]\r\nk=aaaa\r\n");
  Touch("app/test.ini", now, 0);
  EXPECT_EQ(Read("s", "k"), "aaaa");
  Put("app/test.ini", "[s]\r\nk=bbbb\r\n");
  Touch("app/test.ini", now, 0);
  EXPECT_EQ(Read("s", "k"), "bbbb");
}

// A write of this process drops the kept file, even when the file's stamp comes out as before.
TEST_F(ProfileTest, WritesThenReads) {
  const std::time_t hourAgo = std::time(nullptr) - 3600;
  Put("app/test.ini", "[s]\r\nk=aaaa\r\n");
  Touch("app/test.ini", hourAgo, 1);
  EXPECT_EQ(Read("s", "k"), "aaaa");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::string read;  // k of [s] afterwards
  } writes[] = {
      {"s", "k", "bbbb", "bbbb"},  // same size
      {"s", "k", "c", "c"},       {"s", "k", nullptr, "?"},
      {"s", "k", "dddd", "dddd"}, {"s", nullptr, nullptr, "?"},
  };
  for (const Case& w : writes) {
    ASSERT_TRUE(WritePrivateProfileStringA(w.section, w.key, w.value, kFile));
    Touch("app/test.ini", hourAgo, 1);
    EXPECT_EQ(Read("s", "k"), w.read) << (w.value ? w.value : "null");
    EXPECT_EQ(Read("s", "k"), w.read);
  }
  ASSERT_TRUE(WritePrivateProfileSectionA("s", "k=eeee\0", kFile));
  Touch("app/test.ini", hourAgo, 1);
  EXPECT_EQ(Read("s", "k"), "eeee");
}

}  // namespace
