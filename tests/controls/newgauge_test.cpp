// TNewGauge: its range rules, its percentage and how it looks at chosen values.
#include "controls/newgauge.h"

#include <gtest/gtest.h>

#include <climits>

#include "forms/graphics/color.h"
#include "testsupport/golden.h"

namespace {

// Most checks read the gauge's values directly; the painting tests render it and read single
// pixels. Those coordinates rest on MakeGauge()'s size: 200 by 21 less a two-pixel bevel on each
// side leaves a bar of 196 by 17, from x 2 to 197 and y 2 to 18.
class NewGauge : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  // A progress gauge as the progress window lays it out.
  std::unique_ptr<TNewGauge> MakeGauge() {
    auto gauge = std::make_unique<TNewGauge>(nullptr);
    gauge->SetBounds(0, 0, 200, 21);
    return gauge;
  }
};

TEST_F(NewGauge, StartsEmptyFromZeroToHundred) {
  TNewGauge gauge(nullptr);
  EXPECT_EQ(gauge.MinValue(), 0);
  EXPECT_EQ(gauge.MaxValue(), 100);
  EXPECT_EQ(gauge.Progress(), 0);
  EXPECT_TRUE(gauge.ShowText());
  EXPECT_EQ(gauge.ForeColor(), forms::clNavy);
  EXPECT_EQ(gauge.BackColor(), forms::clWhite);
  EXPECT_EQ(gauge.Width(), 100);
  EXPECT_EQ(gauge.Height(), 100);
}

TEST_F(NewGauge, ProgressIsClampedToTheRange) {
  // With the range 10..20, 50 is stored as 20 and -1 as 10. The INT_MIN and INT_MAX rows check
  // that the clamping holds at the ends of int.
  struct {
    int set, stored;
  } cases[] = {{15, 15}, {50, 20},      {-1, 10}, {INT_MIN, 10},
               {21, 20}, {INT_MAX, 20}, {10, 10}, {20, 20}};
  TNewGauge gauge(nullptr);
  gauge.SetMaxValue(20);
  gauge.SetMinValue(10);
  for (const auto& c : cases) {
    gauge.SetProgress(c.set);
    EXPECT_EQ(gauge.Progress(), c.stored) << c.set;
  }
}

TEST_F(NewGauge, RangeChangesDragProgressAlong) {
  TNewGauge gauge(nullptr);
  gauge.SetProgress(40);
  // Raising the minimum above the progress pulls it up, 40 to 60; lowering the maximum below it
  // further down pulls it from 75 to 70.
  gauge.SetMinValue(60);
  EXPECT_EQ(gauge.Progress(), 60);
  gauge.SetMaxValue(80);
  gauge.SetProgress(75);
  gauge.SetMaxValue(70);
  EXPECT_EQ(gauge.Progress(), 70);
  gauge.SetMinValue(70);  // MinValue = MaxValue is allowed
  EXPECT_EQ(gauge.MinValue(), 70);
  EXPECT_EQ(gauge.Progress(), 70);
}

TEST_F(NewGauge, RangeInversionsFailAndChangeNothing) {
  TNewGauge gauge(nullptr);
  gauge.SetMinValue(10);
  gauge.SetProgress(30);
  try {
    gauge.SetMinValue(101);
    // Reached only if the setter did not throw; FAIL() then ends the test at once.
    FAIL() << "MinValue above MaxValue accepted";
  } catch (const EInvalidOperation& e) {
    // The upper bound in the text comes from the current MaxValue, 100 - 1 = 99; in the second
    // message the lower one comes from MinValue, 10 + 1 = 11.
    EXPECT_STREQ(e.what(), "Value must be between -2147483647 and 99");
  }
  try {
    gauge.SetMaxValue(9);
    FAIL() << "MaxValue below MinValue accepted";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Value must be between 11 and 2147483647");
  }
  // A rejected value leaves the limits and the progress as they were.
  EXPECT_EQ(gauge.MinValue(), 10);
  EXPECT_EQ(gauge.MaxValue(), 100);
  EXPECT_EQ(gauge.Progress(), 30);
}

TEST_F(NewGauge, PercentageAndFilledWidthRoundAsMulDiv) {
  // The percentage is 100 * (progress - min) / (max - min), and the filled width uses the same
  // fraction of 196. For -50..50 at 0 that is 50 / 100, giving 50 % and 98 pixels. In the last row
  // max - min is 4294967294, beyond INT_MAX, hence "?" and no bar.
  struct {
    int min, max, progress;
    const char* text;
    int filledOf196;
  } cases[] = {
      {0, 100, 0, "0 %", 0},
      {0, 100, 37, "37 %", 73},  // 196 * 37 / 100 = 72.52
      {0, 100, 100, "100 %", 196},
      {0, 3, 1, "33 %", 65},   // 65.33
      {0, 3, 2, "67 %", 131},  // 66.67 and 130.67 round up
      {-50, 50, 0, "50 %", 98},
      {5, 5, 5, "0 %", 0},                   // an empty range shows an empty bar
      {-2147483647, 2147483647, 0, "?", 0},  // the range does not fit 32 bits
  };
  for (const auto& c : cases) {
    TNewGauge gauge(nullptr);
    // The maximum goes first: each one in the table is at least the default minimum 0, so it is
    // accepted, and the minimum is then checked against it. Progress comes last, to be clamped to
    // the row's own range.
    gauge.SetMaxValue(c.max);
    gauge.SetMinValue(c.min);
    gauge.SetProgress(c.progress);
    EXPECT_EQ(gauge.PercentText(), c.text) << c.min << ".." << c.max << " at " << c.progress;
    EXPECT_EQ(gauge.FilledWidth(196), c.filledOf196) << c.min << ".." << c.max;
  }
}

TEST_F(NewGauge, LooksLikeTheProgressBarAtChosenValues) {
  struct {
    int progress, min, max;
    const char* golden;
  } cases[] = {
      {0, 0, 100, "controls_gauge_0"},
      {37, 0, 100, "controls_gauge_37"},
      {100, 0, 100, "controls_gauge_100"},
      {7, 7, 7, "controls_gauge_empty_range"},
  };
  for (const auto& c : cases) {
    auto gauge = MakeGauge();
    gauge->SetMaxValue(c.max);
    gauge->SetMinValue(c.min);
    gauge->SetProgress(c.progress);
    QImage image = RenderWidget(gauge.get());
    EXPECT_TRUE(MatchesGolden(image, c.golden));
    // Sunken frame outside, the bar inside it.
    EXPECT_EQ(forms::FromQColor(image.pixelColor(0, 0)), forms::ColorToRGB(forms::clBtnShadow));
    EXPECT_EQ(forms::FromQColor(image.pixelColor(1, 1)), forms::ColorToRGB(forms::cl3DDkShadow));
    // The first pixel inside the bevel, so the first to be filled: at 37 the bar is 73 pixels wide
    // and this one is navy, while at 0 and for 7..7 it stays white.
    const forms::TColor start = forms::FromQColor(image.pixelColor(2, 2));
    EXPECT_EQ(start, c.progress > c.min ? forms::clNavy : forms::clWhite) << c.golden;
  }
}

TEST_F(NewGauge, PercentReadsInInverseColoursAcrossTheBoundary) {
  auto gauge = MakeGauge();
  // Half of 196 is 98 pixels, so navy covers x 2 to 99 and white starts at 100.
  gauge->SetProgress(50);
  QImage image = RenderWidget(gauge.get());
  // The text straddles the middle: white ink on the navy half, navy ink on the white half.
  bool whiteOnNavy = false, navyOnWhite = false;
  for (int y = 2; y < 19; ++y) {
    for (int x = 2; x < 198; ++x) {
      const forms::TColor c = forms::FromQColor(image.pixelColor(x, y));
      // Left of 100 the background is navy, so a white pixel can only be text; on the right the
      // same holds for navy.
      if (x < 100 && c == forms::clWhite) whiteOnNavy = true;
      if (x >= 100 && c == forms::clNavy) navyOnWhite = true;
    }
  }
  EXPECT_TRUE(whiteOnNavy);
  EXPECT_TRUE(navyOnWhite);
  // Without the text, the last filled column, x = 99, must be navy from top to bottom.
  gauge->SetShowText(false);
  image = RenderWidget(gauge.get());
  for (int y = 2; y < 19; ++y)
    EXPECT_EQ(forms::FromQColor(image.pixelColor(99, y)), forms::clNavy) << y;
}

TEST_F(NewGauge, ChosenColoursPaintTheFilledAndTheEmptyPart) {
  auto gauge = MakeGauge();
  // The text is off so that its ink cannot fall on the two sampled pixels.
  gauge->SetShowText(false);
  gauge->SetForeColor(forms::clRed);
  gauge->SetBackColor(forms::clYellow);
  EXPECT_EQ(gauge->ForeColor(), forms::clRed);
  EXPECT_EQ(gauge->BackColor(), forms::clYellow);
  gauge->SetProgress(50);
  const QImage image = RenderWidget(gauge.get());
  EXPECT_EQ(forms::FromQColor(image.pixelColor(10, 10)), forms::clRed);
  EXPECT_EQ(forms::FromQColor(image.pixelColor(190, 10)), forms::clYellow);
}

TEST_F(NewGauge, TinyGaugeShowsOnlyItsBevel) {
  TNewGauge gauge(nullptr);
  // Two bevel pixels on each side use up all four, leaving no room for a bar. At progress 50 a bar
  // would show as navy; instead (1, 1) and (2, 2) are both the inner bevel line, dark at the top
  // left and light at the bottom right.
  gauge.SetBounds(0, 0, 4, 4);
  gauge.SetProgress(50);
  QImage image = RenderWidget(&gauge);
  EXPECT_EQ(forms::FromQColor(image.pixelColor(1, 1)), forms::ColorToRGB(forms::cl3DDkShadow));
  EXPECT_EQ(forms::FromQColor(image.pixelColor(2, 2)), forms::ColorToRGB(forms::cl3DLight));
}

}  // namespace
