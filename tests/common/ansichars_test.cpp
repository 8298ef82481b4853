// Code page 936 texts by characters and compared without regard to case.
#include "common/ansichars.h"

#include <gtest/gtest.h>

#include "platform/base/codepage.h"

namespace {

TEST(SplitChars936, KeepsADoubleByteCharacterWhole) {
  // "奬" is 0x8A 0x5C: its second byte is no backslash.
  const std::string text = "A\x8A\x5C\\\x83\x7C";
  const std::vector<std::string> chars = SplitChars936(text);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[1], "\x8A\x5C");
  EXPECT_FALSE(IsChar(chars[1], '\\'));
  EXPECT_TRUE(IsChar(chars[2], '\\'));
  EXPECT_EQ(chars[3], "\x83\x7C");
  EXPECT_EQ(JoinChars936(chars), text);
  // A lead byte at the end stands alone.
  EXPECT_EQ(SplitChars936("a\x8A"), (std::vector<std::string>{"a", "\x8A"}));
  EXPECT_TRUE(SplitChars936("").empty());
}

TEST(AnsiSameText, IgnoresLetterCaseOnly) {
  auto a = [](const char* utf8) { return win::Utf8ToAnsi(utf8); };
  EXPECT_TRUE(AnsiSameText(a("附件"), a("附件")));
  EXPECT_TRUE(AnsiSameText("Games", "gAMES"));
  EXPECT_TRUE(AnsiSameText(a("Ａｂ游戏"), a("ａＢ游戏")));  // full-width letters have case
  EXPECT_FALSE(AnsiSameText("Games", "Game"));
  // A second byte that is an ASCII letter is not a letter: 0x81 0x41 and 0x81 0x61 differ.
  EXPECT_FALSE(AnsiSameText("\x81\x41", "\x81\x61"));
}

}  // namespace
