#include "forms/graphics/qtext.h"

#include <gtest/gtest.h>

#include "platform/base/codepage.h"

namespace {

// Every character of every GB2312 row crosses into a QString and back unchanged, and the
// QString holds the same character as the UTF-8 conversion.
TEST(QText, EveryGb2312CharacterCrossesIntoQtAndBack) {
  int mapped = 0;
  for (int lead = 0xA1; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      std::string ansi{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8 = win::AnsiToUtf8(ansi);
      if (utf8 == "?") continue;  // unassigned positions of the row
      ++mapped;
      QString q = forms::ToQString(ansi);
      ASSERT_EQ(q, QString::fromUtf8(utf8.c_str())) << std::hex << lead << trail;
      ASSERT_EQ(forms::FromQString(q), ansi) << std::hex << lead << trail;
    }
  }
  EXPECT_GE(mapped, 7445);
}

TEST(QText, MixedTextsAndByteLength) {
  std::string ansi = "A&B \xB0\xB2\xD7\xB0\r\n";  // "A&B 安装\r\n"
  QString q = forms::ToQString(ansi);
  EXPECT_EQ(q, QString::fromUtf8("A&B 安装\r\n"));
  EXPECT_EQ(forms::FromQString(q), ansi);
  EXPECT_EQ(forms::AnsiLength(q), 10);
  EXPECT_EQ(forms::FromQString(QString::fromUtf8("😀")), "?");  // no mapping
  EXPECT_EQ(forms::ToQString(""), QString());
}

}  // namespace
