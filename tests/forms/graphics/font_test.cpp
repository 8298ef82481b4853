/*
 * Checks the dialog font from its name to its pixels: which installed family the Chinese names
 * resolve to, how point sizes turn into heights, and which fontconfig text is used. The name test
 * depends on the environment and on the installed font, while the conversions are plain
 * arithmetic.
 */
#include "forms/graphics/font.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include <cstdlib>
#include <fstream>
#include <string>

#include "forms/graphics/fontconfig.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"

namespace {

TEST(Font, SongTiResolvesToUmingThroughTheShippedConfiguration) {
  EnsureTestApplication();
  // Read after the application is set up; without this variable the names below would not be
  // resolved by the configuration under test.
  const char* config = std::getenv("FONTCONFIG_FILE");
  ASSERT_NE(config, nullptr);
  forms::TFont font;  // "宋体", height -12
  QFontInfo info(font.ToQFont());
  EXPECT_EQ(info.family().toStdString(), "AR PL UMing CN");
  EXPECT_EQ(info.pixelSize(), 12);
  // The last alias is written as GBK bytes, the encoding in which a font name is held here, not as
  // UTF-8.
  for (const char* alias : {"SimSun", "NSimSun", "\xD0\xC2\xCB\xCE\xCC\xE5" /* 新宋体 */}) {
    forms::TFont f;
    f.Name = alias;
    EXPECT_EQ(QFontInfo(f.ToQFont()).family().toStdString(), "AR PL UMing CN") << alias;
  }
  // A Chinese character of the dialog font is 12 pixels wide, as on Windows.
  QFontMetrics fm(font.ToQFont());
  EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("安")), 12);
}

TEST(Font, BuiltInConfigurationIsTheShippedFile) {
  const std::string& text = forms::BuiltInFontConfiguration();
  EXPECT_NE(text.find("AR PL UMing CN"), std::string::npos);
  EXPECT_NE(text.find("<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"),
            std::string::npos);
  EXPECT_NE(text.find("宋体"), std::string::npos);
}

// A height is minus points * 96 / 72, rounded: 29 points give 38.67, so -39, and back 39 * 72 / 96
// = 29.25, so 29. The negative sign means the character height without the internal leading, as in
// Windows.
TEST(Font, SizeAndHeightConvertAtNinetySixPixelsPerInch) {
  struct Case {
    int points;
    int height;
  } cases[] = {{9, -12}, {12, -16}, {29, -39}, {8, -11}};
  for (const Case& c : cases) {
    forms::TFont f;
    f.SetSize(c.points);
    EXPECT_EQ(f.Height, c.height) << c.points;
    EXPECT_EQ(f.Size(), c.points) << c.points;
  }
}

// 297 * 50 / 100 is 148.5 and gives 149, and -5 / 2 is -2.5 and gives -3. A zero divisor gives -1
// instead of a crash.
TEST(Font, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, result;
  } cases[] = {{100, 1, 3, 33}, {100, 2, 3, 67},     {-100, 2, 3, -67}, {5, 1, 2, 3},
               {-5, 1, 2, -3},  {297, 50, 100, 149}, {1, 1, 0, -1},     {7, -1, 2, -4}};
  for (const Case& c : cases)
    EXPECT_EQ(forms::MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace

namespace {

// A program without fonts.conf beside it (a copy elsewhere) uses the built-in text.
TEST(Font, ConfigurationFallsBackToTheBuiltInText) {
  // The folder starts without a fonts.conf, so the first lookup must take the fallback, which is
  // still the path of a readable file.
  testsupport::TempFolder folder;
  const std::string& dir = folder.Path();
  std::string path = forms::FontConfigurationPath(dir);
  ASSERT_FALSE(path.empty());
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, forms::BuiltInFontConfiguration());
  // With a fonts.conf beside the program, that file wins.
  std::string beside = dir + "/fonts.conf";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the next lookup.
  std::ofstream(beside) << "<fontconfig/>";
  EXPECT_EQ(forms::FontConfigurationPath(dir), beside);
}

}  // namespace
