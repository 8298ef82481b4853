/*
 * Checks the rules for file names held as bytes of a double-byte Chinese code page: comparing,
 * finding separators, judging components and short names, making short names and matching
 * wildcards. Most tests run a table of cases through one function and name the failing case. A
 * byte that looks like an ASCII letter, backslash or bar may be the second half of a character, so
 * several cases pair such bytes with a lead byte. The functions are called on plain strings,
 * without a machine.
 */
#include "platform/kernel32/names.h"

#include <gtest/gtest.h>

#include "platform/base/codepage.h"

namespace {

using win::Utf8ToAnsi;

TEST(Names, CaseFoldingCoversLettersButNotChineseTrailBytes) {
  EXPECT_TRUE(win::NamesEqual("Program Files", "PROGRAM FILES"));
  EXPECT_TRUE(win::NamesEqual(Utf8ToAnsi("ａｂｃ"), Utf8ToAnsi("ＡＢＣ")));
  EXPECT_TRUE(win::NamesEqual(Utf8ToAnsi("αβ"), Utf8ToAnsi("ΑΒ")));
  // Two different characters whose trail bytes differ only in ASCII case stay different.
  EXPECT_FALSE(win::NamesEqual("\xB0\x61", "\xB0\x41"));
  // A name that is only the beginning of the other is not equal to it.
  EXPECT_FALSE(win::NamesEqual("a.txt", "a.tx"));
}

// A backslash byte is a separator only where a character starts: after a lead byte
// (0x81..0xFE) it is the trail byte of a Chinese character; 0x80 and 0xFF stand alone.
TEST(Names, SeparatorsAreFoundCharacterByCharacter) {
  struct Case {
    std::string path;
    // Both are byte offsets, with npos for none. In "a\x81\\\\" the lead byte at 1 takes the
    // backslash at 2 as its trail byte, so the first and last separator is the one at 3.
    std::size_t next, last;  // NextSeparator from 0, LastSeparator
    bool ends;
  } const cases[] = {
      {"C:\\dir\\file", 2, 6, false},
      {"C:\\dir\\", 2, 6, true},
      {"\x81\\", std::string::npos, std::string::npos, false},
      {"a\x81\\\\", 3, 3, true},
      {"\x80\\", 1, 1, true},
      {"\xFF\\x\\", 1, 3, true},
      {"\xB0\xB2\\\xD7\xB0", 2, 2, false},
      {"", std::string::npos, std::string::npos, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(win::NextSeparator(k.path), k.next);
    EXPECT_EQ(win::LastSeparator(k.path), k.last);
    EXPECT_EQ(win::EndsWithSeparator(k.path), k.ends);
  }
}

TEST(Names, ValidComponents) {
  // The empty name and control characters such as the tab are refused along with the wildcards and
  // reserved signs.
  struct {
    const char* name;
    bool valid;
  } cases[] = {{"readme.txt", true},
               {"a b", true},
               {"a<b", false},
               {"a>b", false},
               {"a:b", false},
               {"a\"b", false},
               {"a|b", false},
               {"a?", false},
               {"*", false},
               {"a\tb", false},
               {"", false},
               {"\xB0\xB2\xD7\xB0", true},
               // trail bytes that alone would be refused: one character each
               {"\xB1\x5C", true},
               {"\xB1\x7C", true}};
  for (const auto& c : cases)
    EXPECT_EQ(win::IsValidComponent(c.name), c.valid) << c.name;
}

TEST(Names, ShortNameLegality) {
  // Legal means at most eight bytes, then optionally one dot and one to three more; lower case is
  // accepted. The last name has only six characters but takes twelve bytes.
  struct {
    std::string name;
    bool legal;
  } cases[] = {{"README.TXT", true},
               {"readme.txt", true},
               {"A", true},
               {"ABCDEFGH.IJK", true},
               {"ABCDEFGHI", false},
               {"A.BCDE", false},
               {"A.B.C", false},
               {"A B", false},
               {".profile", false},
               {"A+B", false},
               {"A[1]", false},
               {"NAME.", false},
               {Utf8ToAnsi("程序"), true},
               {Utf8ToAnsi("启动"), true},
               {Utf8ToAnsi("「开始」菜单"), false}};
  for (const auto& c : cases)
    EXPECT_EQ(win::IsShortNameLegal(c.name), c.legal) << c.name;
}

TEST(Names, ShortNamesAreAssignedInNameOrder) {
  // "PROGRA~1" is already a legal short name and keeps itself although it comes third, so the two
  // long names before it have to take ~2 and ~3.
  std::vector<std::string> names = {"Program Files", "ProgramData",    "PROGRA~1",
                                    "readme.txt",    "Long Name.html", "x.tar.gz",
                                    ".bashrc",       "a+b;c.txt",      Utf8ToAnsi("「开始」菜单")};
  std::vector<std::string> shorts = win::AssignShortNames(names);
  // A legal name keeps its spelling. Otherwise letters become upper case, the extension is cut to
  // three, earlier dots are dropped and signs such as + and ; turn into underscores. The Chinese
  // stem is cut between characters: three of two bytes each plus "~1" make eight.
  std::vector<std::string> expected = {"PROGRA~2",   "PROGRA~3",     "PROGRA~1",
                                       "readme.txt", "LONGNA~1.HTM", "XTAR~1.GZ",
                                       "BASHRC~1",   "A_B_C~1.TXT",  Utf8ToAnsi("「开始~1")};
  EXPECT_EQ(shorts, expected);
}

TEST(Names, ShortNamesGrowPastNine) {
  std::vector<std::string> names;
  // Eleven names with the same beginning, enough to need numbers of two digits.
  for (int i = 0; i < 11; ++i)
    names.push_back("Long File Name " + std::to_string(100 + i));
  std::vector<std::string> shorts = win::AssignShortNames(names);
  EXPECT_EQ(shorts[0], "LONGFI~1");
  EXPECT_EQ(shorts[8], "LONGFI~9");
  // The longer number takes its room from the stem, which shrinks from six letters to five so that
  // the whole stays at eight.
  EXPECT_EQ(shorts[9], "LONGF~10");
  EXPECT_EQ(shorts[10], "LONGF~11");
}

TEST(Names, WildcardsFollowFindFirstFileRules) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything.txt", true},
      {"*.*", "noext", true},
      {"*.*", "a.b.c", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "a.b.txt", true},
      {"*.", "noext", true},
      {"*.", "a.txt", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a??", "a", true},
      {"a??", "abc", true},
      {"a??", "abcd", false},
      {"???.txt", "ab.txt", true},
      {"name.*", "name", true},
      {"name.*", "name.x", true},
      {"*a*b*", "xaybz", true},
      {"*a*b*", "xbya", false},
      {"setup.?", "SETUP.1", true},
      {"setup.?", "SETUP.10", false},
      {"a*", "b", false},
      {"*~1*", "PROGRA~1", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

}  // namespace
