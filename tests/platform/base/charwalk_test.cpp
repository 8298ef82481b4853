// Walking code page 936 texts by character.
#include "platform/base/charwalk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace win;

TEST(CharWalk, LeadBytesAreTheGbkRange) {
  EXPECT_FALSE(IsLeadByte936(0x80));
  EXPECT_TRUE(IsLeadByte936(0x81));
  EXPECT_TRUE(IsLeadByte936(0xFE));
  EXPECT_FALSE(IsLeadByte936(0xFF));
  EXPECT_FALSE(IsLeadByte936('\\'));
}

// A trail byte can have the code of a lead byte (B0 B2 is "安"), of "\" (9C 5C is "淺") or of
// "{" (CB 7B is "藍"); a lead byte at the end stands alone.
TEST(CharWalk, StepsByCharacters) {
  const struct {
    std::string text;
    std::size_t lastStart;
    std::size_t boundaryBefore3;
  } cases[] = {
      {"", 0, 0},
      {"abcd", 3, 3},
      {"\x9C\x5C", 0, 2},
      {"a\x9C\x5C", 1, 3},
      {"\xB0\xB2\xB0\xB2", 2, 2},  // 3 bytes would end inside the second character
      {"\xB0\xB2\xCB\x7B\\", 4, 2},
      {"a\xB0", 1, 2},  // the lone lead byte at the end
      {"\xB0\xB2\xB0", 2, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastCharStart936(c.text), c.lastStart) << c.text;
    EXPECT_EQ(CharBoundaryBefore936(c.text, 3), c.boundaryBefore3) << c.text;
  }
  EXPECT_EQ(NextChar936("\x9C\x5C\\", 0), 2u);
  EXPECT_EQ(NextChar936("\x9C\x5C\\", 2), 3u);
  EXPECT_EQ(NextChar936("a\x9C", 1), 2u);
}

// "淺" (9C 5C) and "藍" (CB 7B) end in the codes of "\\" and "{": no such character is found.
TEST(CharSearch, FindsOnlyWholeSingleByteCharacters) {
  const std::string text = "\x9C\x5C\\\xCB\x7B{a\x9C\x5C";  // 淺\藍{a淺
  EXPECT_EQ(FindChar936(text, '\\'), 2u);
  EXPECT_EQ(FindChar936(text, '\\', 3), std::string::npos);
  EXPECT_EQ(FindChar936(text, '{'), 5u);
  EXPECT_EQ(FindLastCharOf936(text, "\\:"), 2u);
  EXPECT_EQ(FindLastCharOf936(text, "{a"), 6u);
  EXPECT_EQ(FindLastCharOf936(text, ":"), std::string::npos);
  EXPECT_FALSE(EndsWithChar936(text, '\\'));
  EXPECT_TRUE(EndsWithChar936(text + "\\", '\\'));
  EXPECT_FALSE(EndsWithChar936("", '\\'));
}

}  // namespace
