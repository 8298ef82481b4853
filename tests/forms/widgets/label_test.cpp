#include "forms/widgets/label.h"

#include <gtest/gtest.h>

#include <QSet>

#include "forms/core/form.h"
#include "forms/graphics/qtext.h"
#include "testsupport/golden.h"

namespace {

using namespace forms;

// A word-wrapped Chinese label in the dialog font: broken between characters, drawn in two
// colours only (the font's bitmaps, no antialiasing), "&" shown as itself.
TEST(Label, WrapsChineseTextInCrispGlyphs) {
  EnsureTestApplication();
  auto* form = new TForm(nullptr);
  form->SetClientWidth(150);
  form->SetClientHeight(60);
  auto* label = new TLabel(form);
  label->SetBounds(4, 4, 140, 52);
  label->SetWordWrap(true);
  label->SetCaption(FromQString(QString::fromUtf8("安装程序现在准备将“A&B”安装到您的计算机中。")));
  QImage image = RenderWidget(label);
  QSet<QRgb> colours;
  int darkRows = 0;
  for (int y = 0; y < image.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < image.width(); ++x) {
      colours.insert(image.pixel(x, y));
      dark = dark || image.pixel(x, y) == qRgb(0, 0, 0);
    }
    darkRows += dark;
  }
  EXPECT_EQ(colours, (QSet<QRgb>{qRgb(192, 192, 192), qRgb(0, 0, 0)}));
  EXPECT_GT(darkRows, 13);  // more than one line of text
  EXPECT_TRUE(MatchesGolden(image, "forms_label_wrapped"));
  form->Free();
}

TEST(Label, AutoSizeFollowsTheCaption) {
  EnsureTestApplication();
  auto* form = new TForm(nullptr);
  auto* label = new TLabel(form);
  label->SetAutoSize(true);
  label->SetCaption("abcd");
  EXPECT_EQ(label->Width(), 24);
  label->SetCaption(FromQString(QString::fromUtf8("安装")));
  EXPECT_EQ(label->Width(), 24);
  label->SetShowAccelChar(true);
  label->SetCaption("&ab");  // the prefix takes no room
  EXPECT_EQ(label->Width(), 12);
  form->Free();
}

// The caption starts at the left edge, in the middle or at the right edge of the label.
TEST(Label, AlignmentPlacesTheCaption) {
  EnsureTestApplication();
  auto* form = new TForm(nullptr);
  auto* label = new TLabel(form);
  label->SetBounds(0, 0, 100, 14);
  label->SetCaption("ab");  // 12 pixels wide
  struct Case {
    TAlignment alignment;
    int left;
  } cases[] = {{taLeftJustify, 0}, {taCenter, 44}, {taRightJustify, 88}};
  for (const Case& c : cases) {
    label->SetAlignment(c.alignment);
    EXPECT_EQ(label->Alignment(), c.alignment);
    const QImage image = RenderWidget(label);
    int ink = -1;
    for (int x = 0; x < image.width() && ink < 0; ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == qRgb(0, 0, 0)) ink = x;
    EXPECT_GE(ink, c.left) << c.alignment;
    EXPECT_LT(ink, c.left + 6) << c.alignment;
  }
  form->Free();
}

}  // namespace
