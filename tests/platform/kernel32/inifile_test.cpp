#include "platform/kernel32/inifile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using win::IniText;

const std::string kSample =
    "; a comment\r\n"
    "[Section1]\r\n"
    "name1 = value1 \r\n"
    "Name2=\"quoted\"\r\n"
    "bare line\r\n"
    "empty=\r\n"
    "\r\n"
    "[ spaced ]\r\n"
    "k=v\r\n"
    "[section1]\r\n"
    "name1=second section\r\n"
    "[\xC9\xE8\xD6\xC3]\r\n"
    "\xBC\xFC=\xD6\xB5\r\n";

TEST(IniText, Lookups) {
  IniText ini(kSample);
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"Section1", "name1", "value1"},          // blanks around the key and value trimmed
      {"SECTION1", "NAME1", "value1"},          // case ignored; the first section counts
      {" section1 ", " name2 ", "\"quoted\""},  // given names trimmed; quotes kept
      {"Section1", "empty", ""},
      {"Section1", "bare line", std::nullopt},  // a line without "=" is no key
      {"Section1", "missing", std::nullopt},
      {"spaced", "k", "v"},  // blanks inside the header's brackets are not part of the name
      {" spaced ", "k", "v"},
      {"\xC9\xE8\xD6\xC3", "\xBC\xFC", "\xD6\xB5"},
      {"missing", "name1", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.Value(c.section, c.key), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(ini.SectionNames(),
            (std::vector<std::string>{"Section1", "spaced", "section1", "\xC9\xE8\xD6\xC3"}));
  EXPECT_EQ(ini.KeyNames("section1"), (std::vector<std::string>{"name1", "Name2", "empty"}));
  EXPECT_EQ(ini.SectionLines("Section1"),
            (std::vector<std::string>{"name1=value1", "Name2=\"quoted\"", "bare line", "empty="}));
  EXPECT_TRUE(ini.KeyNames("missing").empty());
}

TEST(IniText, FullWidthAndAsciiLettersFoldButTrailBytesDoNot) {
  // "\xB0\x41" and "\xB0\x61" are two different characters whose trail bytes look like A / a.
  IniText ini("[s]\r\n\xB0\x41=1\r\n\xA3\xC1=2\r\n");
  EXPECT_EQ(ini.Value("s", "\xB0\x41"), "1");
  EXPECT_EQ(ini.Value("s", "\xB0\x61"), std::nullopt);
  EXPECT_EQ(ini.Value("s", "\xA3\xE1"), "2");  // full-width a finds full-width A
  // Section names fold the same way.
  IniText sections("[\xB0\x41]\r\nk=1\r\n[\xA3\xC1]\r\nk=2\r\n[abc]\r\nk=3\r\n");
  EXPECT_EQ(sections.Value("\xB0\x41", "k"), "1");
  EXPECT_EQ(sections.Value("\xB0\x61", "k"), std::nullopt);
  EXPECT_EQ(sections.Value("\xA3\xE1", "k"), "2");
  EXPECT_EQ(sections.Value("ABC", "k"), "3");
}

// Each edit: the text before, the edit, the text after.
struct EditCase {
  const char* name;
  std::string before;
  std::string section, key, value;
  enum { kSet, kDeleteKey, kDeleteSection } op;
  std::string after;
  bool changed;
};

TEST(IniText, EditsKeepEveryOtherByte) {
  const EditCase cases[] = {
      {"new file", "", "s", "k", "v", EditCase::kSet, "[s]\r\nk=v\r\n", true},
      {"new section appended", "; c\n[a]\nx=1\n", "b", "k", "", EditCase::kSet,
       "; c\n[a]\nx=1\n[b]\r\nk=\r\n", true},
      {"last line without break", "[a]\nx=1", "a", "k", "v", EditCase::kSet, "[a]\nx=1\r\nk=v\r\n",
       true},
      {"new section after unterminated line", "[a]\nx=1", "b", "k", "v", EditCase::kSet,
       "[a]\nx=1\r\n[b]\r\nk=v\r\n", true},
      // A text may stop at a bare CR, which ends its line: the new line follows it on a line
      // of its own and the CR stays as it was.
      {"last line ending in a bare CR", "[a]\r\nx=1\r", "a", "k", "v", EditCase::kSet,
       "[a]\r\nx=1\rk=v\r\n", true},
      {"header ending in a bare CR", "[a]\r", "a", "k", "v", EditCase::kSet, "[a]\rk=v\r\n", true},
      {"new section after a bare CR", "[a]\r", "b", "k", "v", EditCase::kSet, "[a]\r[b]\r\nk=v\r\n",
       true},
      {"new key after the last key, before blank lines", "[a]\r\nx=1\r\n\r\n[b]\r\n", "A", "y", "2",
       EditCase::kSet, "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\n", true},
      {"new key in an empty section", "[a]\r\n[b]\r\n", "a", "y", "2", EditCase::kSet,
       "[a]\r\ny=2\r\n[b]\r\n", true},
      {"replace keeps the key's spelling and line break", "[a]\nKey = old ; x\n", "a", "KEY", "new",
       EditCase::kSet, "[a]\nKey=new\n", true},
      {"same value: nothing written", "[a]\r\nk = v\r\n", "a", "k", "v", EditCase::kSet,
       "[a]\r\nk = v\r\n", false},
      {"a bare key line takes the value", "[a]\r\nflag\r\n", "a", "flag", "1", EditCase::kSet,
       "[a]\r\nflag=1\r\n", true},
      {"delete key", "[a]\r\nx=1\r\ny=2\r\n", "a", "x", "", EditCase::kDeleteKey, "[a]\r\ny=2\r\n",
       true},
      {"deleting the last key leaves the header", "[a]\r\nx=1\r\n[b]\r\n", "a", "x", "",
       EditCase::kDeleteKey, "[a]\r\n[b]\r\n", true},
      {"delete missing key", "[a]\r\nx=1\r\n", "a", "y", "", EditCase::kDeleteKey, "[a]\r\nx=1\r\n",
       false},
      {"delete section with its lines", "[a]\r\nx=1\r\n; c\r\n\r\n[b]\r\ny=2\r\n", "A", "", "",
       EditCase::kDeleteSection, "[b]\r\ny=2\r\n", true},
      {"delete last section", "[a]\nx=1\n[b]\ny=2", "b", "", "", EditCase::kDeleteSection,
       "[a]\nx=1\n", true},
      {"delete missing section", "[a]\n", "b", "", "", EditCase::kDeleteSection, "[a]\n", false},
  };
  for (const EditCase& c : cases) {
    IniText ini(c.before);
    bool changed = false;
    switch (c.op) {
      case EditCase::kSet:
        changed = ini.SetValue(c.section, c.key, c.value);
        break;
      case EditCase::kDeleteKey:
        changed = ini.DeleteKey(c.section, c.key);
        break;
      case EditCase::kDeleteSection:
        changed = ini.DeleteSection(c.section);
        break;
    }
    EXPECT_EQ(ini.Bytes(), c.after) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
  }
}

TEST(IniText, ReplaceSection) {
  IniText ini("[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n");
  EXPECT_TRUE(ini.ReplaceSection("a", {"p=1", "q=2"}));
  EXPECT_EQ(ini.Bytes(), "[a]\r\np=1\r\nq=2\r\n\r\n[b]\r\ny=2\r\n");
  EXPECT_FALSE(ini.ReplaceSection("a", {"p=1", "q=2"}));
  EXPECT_TRUE(ini.ReplaceSection("c", {"z=3"}));
  EXPECT_EQ(ini.Bytes(), "[a]\r\np=1\r\nq=2\r\n\r\n[b]\r\ny=2\r\n[c]\r\nz=3\r\n");
  EXPECT_TRUE(ini.ReplaceSection("b", {}));
  EXPECT_EQ(ini.Bytes(), "[a]\r\np=1\r\nq=2\r\n\r\n[b]\r\n[c]\r\nz=3\r\n");
}

TEST(IniText, LinesBeforeTheFirstHeaderFormANamelessSection) {
  IniText ini("top=1\r\n[a]\r\nx=1\r\n");
  EXPECT_EQ(ini.Value("", "top"), "1");
  EXPECT_EQ(ini.Value("a", "top"), std::nullopt);
  EXPECT_EQ(ini.SectionNames(), std::vector<std::string>{"a"});
  EXPECT_TRUE(ini.SetValue("", "more", "2"));
  EXPECT_EQ(ini.Bytes(), "top=1\r\nmore=2\r\n[a]\r\nx=1\r\n");
}

}  // namespace

// Every kind of line end ends a line, and blanks inside a header's brackets are not part of
// the section's name; each text holds [s] k=v and one more key j=w of section t.
TEST(IniText, LineEndsAndSpacedHeaders) {
  const char* const texts[] = {
      "[s]\r\nk=v\r\n[t]\r\nj=w\r\n",       // CR LF
      "[s]\nk=v\n[t]\nj=w\n",               // LF
      "[s]\rk=v\r[t]\rj=w\r",               // CR alone
      "[s]\r\nk=v\n[t]\rj=w",               // mixed, no final line end
      "[ s ]\r\nk=v\r\n[\tt ]\r\nj=w\r\n",  // blanks inside the brackets
  };
  for (const char* text : texts) {
    IniText ini(text);
    EXPECT_EQ(ini.Value("s", "k"), "v") << text;
    EXPECT_EQ(ini.Value("t", "j"), "w") << text;
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"s", "t"})) << text;
  }
  // An edit of a file with CR line ends keeps them; the new line gets CR LF.
  IniText ini("[s]\rk=v\r");
  EXPECT_TRUE(ini.SetValue("s", "k", "x"));
  EXPECT_TRUE(ini.SetValue("s", "j", "y"));
  EXPECT_EQ(ini.Bytes(), "[s]\rk=x\rj=y\r\n");
}
