// TNewPathLabel: the caption keeps the whole path; the painting shortens it to the width.
#include "controls/newpathlabel.h"

#include <gtest/gtest.h>

#include "controls/shortenpath.h"
#include "forms/graphics/canvas.h"
#include "testsupport/golden.h"

namespace {

const char kPath[] = "C:\\Program Files\\App\\Data\\file.dat";

class NewPathLabel : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  // Measures with the label's own font, so the tests can ask for a width that just fits a given
  // text without fixing pixel counts.
  int TextWidth(const TNewPathLabel& label, const std::string& text) {
    forms::TCanvas measure;
    measure.Font = label.Font();
    return measure.TextWidth(text);
  }
};

TEST_F(NewPathLabel, ShortensToItsWidthAndKeepsTheCaption) {
  TNewPathLabel label(nullptr);
  label.SetCaption(kPath);
  // Exactly as wide as the shortened text, which shows that an equal width still counts as
  // fitting.
  label.SetBounds(0, 0, TextWidth(label, "C:\\...\\Data\\file.dat"), 16);
  EXPECT_EQ(label.DisplayText(), "C:\\...\\Data\\file.dat");
  EXPECT_EQ(label.Caption(), kPath);
  label.SetWidth(TextWidth(label, kPath));
  EXPECT_EQ(label.DisplayText(), kPath);
  // The bare file name is the last step and stays even when it is wider than the label.
  label.SetWidth(1);
  EXPECT_EQ(label.DisplayText(), "file.dat");
}

TEST_F(NewPathLabel, KeepsItsSizeAndShowsAmpersands) {
  TNewPathLabel label(nullptr);
  label.SetBounds(0, 0, 150, 16);
  // The size is set before the caption, so a label that fitted itself to its text would fail here.
  label.SetCaption("C:\\A&B\\x.txt");
  EXPECT_EQ(label.Width(), 150);
  EXPECT_EQ(label.Height(), 16);
  EXPECT_FALSE(label.ShowAccelChar());
}

TEST_F(NewPathLabel, LooksShortenedEnabledAndDisabled) {
  TNewPathLabel label(nullptr);
  label.SetBounds(0, 0, 150, 16);
  label.SetCaption(kPath);
  EXPECT_TRUE(MatchesGolden(RenderWidget(&label), "controls_pathlabel"));
  // Disabling changes only the look; the caption and width stay the same.
  label.SetEnabled(false);
  EXPECT_TRUE(MatchesGolden(RenderWidget(&label), "controls_pathlabel_disabled"));
}

}  // namespace
