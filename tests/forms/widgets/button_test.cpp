#include "forms/widgets/button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "forms/core/form.h"
#include "forms/widgets/edit.h"
#include "testsupport/golden.h"

namespace {

using namespace forms;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kFace = qRgb(192, 192, 192);
const QRgb kShadow = qRgb(128, 128, 128);

TButton* NewButton(TForm* form, int left, const char* caption) {
  auto* b = new TButton(form);
  b->SetBounds(left, 4, 75, 23);
  b->SetCaption(caption);
  return b;
}

// A default, a normal, a disabled and a pressed button side by side, as Windows draws them.
TEST(Button, PaintsLikeAWindowsPushButton) {
  EnsureTestApplication();
  auto* form = new TForm(nullptr);
  form->SetClientWidth(4 * 80 + 4);
  form->SetClientHeight(31);
  auto* def = NewButton(form, 4, "OK");
  def->SetDefault(true);
  auto* normal = NewButton(form, 84, "&Cancel");
  auto* disabled = NewButton(form, 164, "Help");
  disabled->SetEnabled(false);
  auto* pressed = NewButton(form, 244, "Back");
  pressed->setDown(true);

  QImage image(form->ClientWidth(), form->ClientHeight(), QImage::Format_RGB32);
  image.fill(kFace);
  {
    QPainter p(&image);
    for (TButton* b : {def, normal, disabled, pressed})
      b->render(&p, QPoint(b->Left(), b->Top()));
  }
  EXPECT_TRUE(MatchesGolden(image, "forms_buttons"));

  // Default: black frame, then the raised edge one pixel inside, face in the middle.
  QImage d = RenderWidget(def);
  EXPECT_EQ(d.pixel(0, 0), kBlack);
  EXPECT_EQ(d.pixel(37, 22), kBlack);
  EXPECT_EQ(d.pixel(1, 1), kWhite);
  EXPECT_EQ(d.pixel(73, 21), kBlack);
  EXPECT_EQ(d.pixel(72, 20), kShadow);
  EXPECT_EQ(d.pixel(3, 3), kFace);
  // Normal: the raised edge at the border.
  QImage n = RenderWidget(normal);
  EXPECT_EQ(n.pixel(0, 0), kWhite);
  EXPECT_EQ(n.pixel(74, 22), kBlack);
  EXPECT_EQ(n.pixel(73, 21), kShadow);
  // Pressed: sunken, dark at the top-left.
  QImage pr = RenderWidget(pressed);
  EXPECT_EQ(pr.pixel(0, 0), kBlack);
  EXPECT_EQ(pr.pixel(74, 22), kWhite);
  // Disabled: grey caption with a white copy, no black text.
  QImage ds = RenderWidget(disabled);
  bool grey = false, white = false, black = false;
  for (int y = 2; y < 21; ++y)
    for (int x = 2; x < 73; ++x) {
      grey = grey || ds.pixel(x, y) == kShadow;
      white = white || ds.pixel(x, y) == kWhite;
      black = black || ds.pixel(x, y) == kBlack;
    }
  EXPECT_TRUE(grey && white);
  EXPECT_FALSE(black);
  form->Free();
}

// The black frame follows the focus: a focused button takes it from the default button,
// which gets it back while the focus is on a control that is not a button.
TEST(Button, DefaultFrameFollowsTheFocusedButton) {
  EnsureTestApplication();
  auto* form = new TForm(nullptr);
  form->SetClientWidth(250);
  form->SetClientHeight(60);
  auto* def = NewButton(form, 4, "OK");
  def->SetDefault(true);
  auto* other = NewButton(form, 84, "Cancel");
  auto* edit = new TEdit(form);
  edit->SetBounds(4, 32, 100, 21);
  form->Show();
  QApplication::setActiveWindow(form);

  other->SetFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(other->hasFocus());
  EXPECT_TRUE(other->ShowsDefaultFrame());
  EXPECT_FALSE(def->ShowsDefaultFrame());
  QImage f = RenderWidget(other);
  EXPECT_EQ(f.pixel(0, 0), kBlack);
  EXPECT_EQ(f.pixel(4, 4), qRgb(63, 63, 63));  // a dot of the focus rectangle
  edit->SetFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(def->ShowsDefaultFrame());
  EXPECT_FALSE(other->ShowsDefaultFrame());
  form->Free();
}

}  // namespace
