#include "common/pathstr.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct PathCase {
  const char* in;
  const char* out;
};

using PathFunc = std::function<std::string(const std::string&)>;

void CheckTable(const char* name, const PathFunc& f, const std::vector<PathCase>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(f(cases[i].in), cases[i].out) << name << " row " << i << ": '" << cases[i].in << "'";
}

TEST(PathSeparators, AppendPathSep) {
  CheckTable("AppendPathSep", AppendPathSep,
             {{"", ""},
              {"C:", "C:\\"},
              {"C:\\", "C:\\"},
              {"C:\\a", "C:\\a\\"},
              {"\\", "\\"},
              {"a\\\\", "a\\\\"}});
}

TEST(PathSeparators, StripPathSep) {
  CheckTable("StripPathSep", StripPathSep,
             {{"", ""},
              {"C:\\", "C:"},
              {"C:\\a\\", "C:\\a"},
              {"a\\\\", "a\\"},  // only one byte goes
              {"\\", ""},
              {"C:\\a", "C:\\a"}});
}

TEST(PathSeparators, StripPathSepExceptRoot) {
  CheckTable("StripPathSepExceptRoot", StripPathSepExceptRoot,
             {{"", ""},
              {"\\", "\\"},
              {"C:\\", "C:\\"},
              {"C:\\a\\", "C:\\a"},
              {"C:\\dir", "C:\\dir"},
              {"\\\\", "\\"},
              {"a\\", "a"},
              {"\\\\srv\\share\\", "\\\\srv\\share"}});
}

TEST(QuoteIfSpaced, Table) {
  CheckTable("QuoteIfSpaced", QuoteIfSpaced,
             {{" a b ", "\"a b\""},
              {"ab", "ab"},
              {"\t ab\r\n", "ab"},
              {"\"a b\"", "\"a b\""},
              {"  \"C:\\Program Files\\x.exe\" ", "\"C:\\Program Files\\x.exe\""},
              {"\"a b", "\"\"a b\""},  // quoted at one end only: wrapped
              {"a b\"", "\"a b\"\""},
              {"", ""},
              {"   ", ""},
              {"a\tb", "a\tb"},  // only a space (32) asks for quotes
              {"\xB0\xB2 \xD7\xB0", "\"\xB0\xB2 \xD7\xB0\""}});
}

TEST(ReplaceAllText, Table) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* out;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"},     // matches never overlap
      {"a", "a", "aa", "aa"},       // inserted text is not rescanned
      {"abcabc", "b", "", "acac"},  // deletion
      {"abc", "", "x", "abc"},      // empty search: nothing happens
      {"Abc", "a", "x", "Abc"},     // case-sensitive
      {"{app}\\{app}", "{app}", "C:\\A", "C:\\A\\C:\\A"},
      {"xyz", "xyz", "1", "1"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAllText(text, c.search, c.replacement);
    EXPECT_EQ(text, c.out) << c.text << " / " << c.search << " -> " << c.replacement;
  }
}

TEST(FitToApiResult, ReportsWhetherTheValueFitted) {
  std::string text(10, 'x');
  EXPECT_TRUE(FitToApiResult(text, 4));
  EXPECT_EQ(text, "xxxx");
  text.assign(10, 'x');
  EXPECT_FALSE(FitToApiResult(text, 10));  // a result equal to the size did not fit
  EXPECT_EQ(text.size(), 10u);
  EXPECT_FALSE(FitToApiResult(text, 25));
  EXPECT_EQ(text.size(), 25u);
  EXPECT_TRUE(FitToApiResult(text, 0));
  EXPECT_EQ(text, "");
}

// A stand-in for a Win32 call that copies a value or asks for value length + 1 bytes.
std::size_t CopyValue(const std::string& value, char* buffer, std::size_t size) {
  if (value.size() + 1 > size) return value.size() + 1;
  value.copy(buffer, value.size());
  buffer[value.size()] = '\0';
  return value.size();
}

TEST(FillFromApi, GrowsTheBufferUntilTheValueFits) {
  for (std::size_t length : {0u, 1u, 254u, 255u, 256u, 1000u}) {
    std::string value(length, 'v');
    std::string text;
    int calls = 0;
    bool ok = FillFromApi(text, 255, [&](char* b, std::size_t n) {
      ++calls;
      return CopyValue(value, b, n);
    });
    EXPECT_EQ(ok, length > 0) << length;  // a result of 0 reads as failure
    EXPECT_EQ(text, length > 0 ? value : "") << length;
    EXPECT_EQ(calls, length >= 255 ? 2 : 1) << length;
  }
}

TEST(FillFromApi, GivesUpWhenTheCallNeverFits) {
  std::string text;
  int calls = 0;
  EXPECT_FALSE(FillFromApi(text, 8, [&](char*, std::size_t n) {
    ++calls;
    return n;  // always "needs" exactly what it got
  }));
  EXPECT_EQ(text, "");
  EXPECT_EQ(calls, 1);
}

}  // namespace

TEST(ExtractFilePath, KeepsTheLastSeparatorOrColon) {
  const struct {
    const char* path;
    const char* dir;
  } cases[] = {
      {"C:\\A\\b.txt", "C:\\A\\"},   {"C:b.txt", "C:"},      {"b.txt", ""},
      {"\\\\S\\H\\x", "\\\\S\\H\\"}, {"C:\\A\\", "C:\\A\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
  }
}

// Chinese names whose second byte has the code of "\\" (淺 9C 5C, 乗 81 5C, 籠 BB 5C, 禱 B6 5C):
// the helpers walk by characters, so such a name is never taken for a separator.
TEST(PathSeparators, ChineseNamesEndingInTheBackslashCode) {
  using Func = std::string (*)(const std::string&);
  const struct {
    const char* name;
    Func f;
    const char* in;  // "#" stands for the Chinese character
    const char* out;
  } rows[] = {
      {"AppendPathSep", AppendPathSep, "C:\\#", "C:\\#\\"},
      {"AppendPathSep", AppendPathSep, "#", "#\\"},
      {"StripPathSep", StripPathSep, "C:\\#", "C:\\#"},
      {"StripPathSep", StripPathSep, "C:\\#\\", "C:\\#"},
      {"StripPathSepExceptRoot", StripPathSepExceptRoot, "C:\\#", "C:\\#"},
      {"StripPathSepExceptRoot", StripPathSepExceptRoot, "C:\\#\\", "C:\\#"},
      {"ExtractFilePath", ExtractFilePath, "C:\\#\\SETUP.EXE", "C:\\#\\"},
      {"ExtractFilePath", ExtractFilePath, "C:\\a\\#", "C:\\a\\"},
      {"ExtractFilePath", ExtractFilePath, "#", ""},
  };
  for (const char* character : {"\x9C\x5C", "\x81\x5C", "\xBB\x5C", "\xB6\x5C"}) {
    for (const auto& row : rows) {
      std::string in = row.in, out = row.out;
      ReplaceAllText(in, "#", character);
      ReplaceAllText(out, "#", character);
      EXPECT_EQ(row.f(in), out) << row.name << "('" << in << "')";
    }
  }
}

TEST(SameText, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(SameText("[Rename]", "[RENAME]"));
  EXPECT_FALSE(SameText("[rename]", "[rename] "));
  // Bytes of code page 936 characters are compared as they are: 0xC1 and 0xE1 differ.
  EXPECT_FALSE(SameText("\xC1", "\xE1"));
  // The second byte of a double-byte character is part of it, never a letter: 0x81 0x41 and
  // 0x81 0x61 are two different characters, while the ASCII letter after them still folds.
  EXPECT_FALSE(SameText("\x81\x41", "\x81\x61"));
  EXPECT_TRUE(SameText("\x81\x41x", "\x81\x41X"));
  EXPECT_FALSE(StartsText("\x81\x41", "\x81\x61\x81\x41"));
  EXPECT_TRUE(StartsText("/dir=", "/DIR=C:\\App"));
  EXPECT_FALSE(StartsText("/DIR=", "/DI"));
  EXPECT_TRUE(StartsText("", "x"));
}
