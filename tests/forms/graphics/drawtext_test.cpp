/*
 * Checks how text is broken into lines and measured, first through LayoutText, which needs only
 * font metrics, and then through a canvas without a device. The expected widths rest on the
 * default dialog font, so the test application has to be set up before any metrics are taken.
 */
#include "forms/graphics/drawtext.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "forms/graphics/canvas.h"
#include "forms/graphics/font.h"
#include "forms/graphics/qtext.h"
#include "testsupport/golden.h"

namespace {

// Keeps only the text of each line, so the table can compare whole lists; the underline position
// has a test of its own.
QStringList Lines(const std::vector<forms::TTextLine>& lines) {
  QStringList out;
  for (const auto& l : lines)
    out << l.Text;
  return out;
}

class DrawTextTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  QFontMetrics Metrics() const { return QFontMetrics(forms::TFont().ToQFont()); }
};

// With the 12-pixel dialog font a Chinese character is 12 pixels and a Latin one 6.
TEST_F(DrawTextTest, LineBreaksTable) {
  struct Case {
    const char* text;
    int width;
    unsigned flags;
    QStringList lines;
  } cases[] = {
      {"abc def", 100, forms::DT_WORDBREAK, {"abc def"}},
      {"abc def", 30, forms::DT_WORDBREAK, {"abc", "def"}},
      {"abc  def", 30, forms::DT_WORDBREAK, {"abc", "def"}},  // blanks at the break vanish
      {"a\r\nb\nc\rd", 100, 0, {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", 100, forms::DT_WORDBREAK, {"a", "", "b"}},
      {"安装程序现在", 36, forms::DT_WORDBREAK, {"安装程", "序现在"}},
      {"安装，程序", 24, forms::DT_WORDBREAK, {"安", "装，", "程序"}},  // no line starts with "，"
      {"abcdefghij", 30, forms::DT_WORDBREAK, {"abcdefghij"}},          // one word is never split
      {"a\r\nb", 100, forms::DT_SINGLELINE, {"ab"}},
      {"&File && more", 200, 0, {"File & more"}},
      {"&File", 200, forms::DT_NOPREFIX, {"&File"}},
  };
  // At 6 pixels a character "abc def" needs 42, so it fits in 100 but breaks at 30. Six Chinese
  // characters need 72, so a width of 36 gives two lines of three. At 24 "安装" would fit, but the
  // comma would then start the next line, so "装" moves down with it.
  for (const Case& c : cases) {
    auto lines = forms::LayoutText(QString::fromUtf8(c.text), Metrics(), c.width, c.flags);
    EXPECT_EQ(Lines(lines), c.lines) << c.text << " width " << c.width;
  }
}

TEST_F(DrawTextTest, PrefixMarksTheUnderlinedCharacter) {
  auto lines = forms::LayoutText(QString::fromUtf8("路径(&P)："), Metrics(), 200, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Text, QString::fromUtf8("路径(P)："));
  // The index counts in the text as shown, after the "&" is gone: "路", "径" and "(" come before
  // "P", which is therefore 3.
  EXPECT_EQ(lines[0].Underline, 3);
}

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
  forms::TCanvas canvas;  // no device: measuring only
  int line = QFontMetrics(canvas.Font.ToQFont()).height();
  // The rectangle is 36 pixels wide, room for three of the six characters, so two lines result.
  // DT_CALCRECT pulls Bottom up from 100 to the end of the text and leaves the top left corner in
  // place, even with DT_RIGHT.
  forms::TRect r = forms::Rect(6, 6, 42, 100);
  int h = canvas.DrawText(
      forms::FromQString(QString::fromUtf8("安装程序现在")), r,
      forms::DT_CALCRECT | forms::DT_WORDBREAK | forms::DT_NOPREFIX | forms::DT_RIGHT);
  EXPECT_EQ(h, 2 * line);
  EXPECT_EQ(r.Top, 6);
  EXPECT_EQ(r.Bottom, 6 + 2 * line);
  EXPECT_EQ(r.Left, 6);
  EXPECT_EQ(r.Right, 6 + 36);
}

}  // namespace
