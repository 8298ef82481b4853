#include "platform/base/codepage.h"

#include <gtest/gtest.h>

namespace {

// Every character of every GB2312 row (0xA1A1..0xF7FE) goes to Unicode and back unchanged.
TEST(CodePage, EveryGb2312CharacterRoundTrips) {
  int mapped = 0;
  for (int lead = 0xA1; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      std::string ansi{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8 = win::AnsiToUtf8(ansi);
      if (utf8 == "?") continue;  // unassigned positions of the row
      ++mapped;
      EXPECT_EQ(win::Utf8ToAnsi(utf8), ansi) << std::hex << lead << trail;
      EXPECT_EQ(win::Utf16ToAnsi(win::AnsiToUtf16(ansi)), ansi) << std::hex << lead << trail;
    }
  }
  EXPECT_GE(mapped, 7445);  // GB2312 has 7445 characters
}

// Texts of single bytes below 0x80 are converted without the converter: each byte must come
// out as the converter gives it beside a double-byte character.
TEST(CodePage, SingleByteTextsConvertAsTheConverterDoes) {
  for (int c = 0; c < 0x80; ++c) {
    const std::string ansi(1, static_cast<char>(c));
    EXPECT_EQ(win::AnsiToUtf16(ansi) + u"安", win::AnsiToUtf16(ansi + "\xB0\xB2")) << c;
    EXPECT_EQ(win::AnsiToUtf8(ansi) + "安", win::AnsiToUtf8(ansi + "\xB0\xB2")) << c;
  }
}

TEST(CodePage, KnownTextsAndReplacement) {
  EXPECT_EQ(win::AnsiToUtf8("\xB0\xB2\xD7\xB0"), "安装");
  EXPECT_EQ(win::Utf8ToAnsi("安装 - Setup"), "\xB0\xB2\xD7\xB0 - Setup");
  EXPECT_EQ(win::AnsiToUtf16("A\xB0\xB2"), u"A安");
  EXPECT_EQ(win::Utf8ToAnsi("\xF0\x9F\x98\x80x"), "?x");  // no mapping: one '?'
  EXPECT_EQ(win::AnsiToUtf8("a\xFFz"), "a?z");            // invalid lead byte
  EXPECT_TRUE(win::IsLosslessAnsi("宋体"));
  EXPECT_FALSE(win::IsLosslessAnsi("😀"));
}

// The exact conversion replaces nothing: it stops at the first sequence with no character.
TEST(CodePage, ExactConversionFindsTheFirstBadSequence) {
  struct {
    std::string ansi;
    bool ok;
    std::string utf8;  // when ok
    std::size_t bad;   // when not
  } const cases[] = {
      {"", true, "", 0},
      {"a\xB0\xB2\r\n\xD4S", true, "a安\r\n許", 0},  // GBK beyond GB2312 too
      {"ab\xFF", false, "", 2},                      // no lead byte
      {"\xB0\xB2\xD7\xFA", false, "", 2},            // unassigned position
      {"\xB0\xB2\xAA\xA1", false, "", 2},            // user-defined area
      {"x\xB0", false, "", 1},                       // cut off at the end
  };
  for (const auto& c : cases) {
    std::string utf8 = "junk";
    std::size_t bad = 99;
    EXPECT_EQ(win::AnsiToUtf8Exact(c.ansi, utf8, bad), c.ok) << c.ansi;
    if (c.ok)
      EXPECT_EQ(utf8, c.utf8);
    else
      EXPECT_EQ(bad, c.bad) << c.ansi;
  }
}

}  // namespace
