// The six bevel styles drawn as Windows draws their edges, pixel by pixel and as images.
#include "controls/newbevel.h"

#include <gtest/gtest.h>

#include <string>

#include "forms/graphics/bitmap.h"
#include "testsupport/golden.h"

namespace {

using forms::ColorToRGB;
using forms::TColor;

constexpr int kWidth = 24, kHeight = 16;
constexpr TColor kBackdrop = forms::clTeal;  // differs from every edge colour

// A teal bitmap with the bevel drawn around all of it.
void DrawOnBackdrop(forms::TBitmap& bitmap, int style) {
  bitmap.SetSize(kWidth, kHeight);
  forms::TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = kBackdrop;
  canvas.FillRect(forms::Rect(0, 0, kWidth, kHeight));
  DrawBevel(canvas, forms::Rect(0, 0, kWidth, kHeight), style);
}

struct BevelCase {
  int style;
  // Outer border: top-left and bottom-right colours; inner border the same (kBackdrop when
  // the style has a single border).
  TColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};

const BevelCase kStyles[] = {
    {bvRaised, forms::cl3DLight, forms::cl3DDkShadow, forms::clBtnHighlight, forms::clBtnShadow},
    {bvSunken, forms::clBtnShadow, forms::clBtnHighlight, forms::cl3DDkShadow, forms::cl3DLight},
    {bvSoftRaised, forms::clBtnHighlight, forms::cl3DDkShadow, forms::cl3DLight,
     forms::clBtnShadow},
    {bvSoftSunken, forms::cl3DDkShadow, forms::clBtnHighlight, forms::clBtnShadow,
     forms::cl3DLight},
    {bvThinRaised, forms::clBtnHighlight, forms::clBtnShadow, kBackdrop, kBackdrop},
    {bvThinSunken, forms::clBtnShadow, forms::clBtnHighlight, kBackdrop, kBackdrop},
};

class NewBevel : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
};

TEST_F(NewBevel, EachStyleDrawsTheWindowsEdgeColours) {
  for (const auto& c : kStyles) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    forms::TBitmap bitmap;
    DrawOnBackdrop(bitmap, c.style);
    const int r = kWidth - 1, b = kHeight - 1;
    // Top and left in the first colour; bottom and right, with the top-right and bottom-left
    // corners, in the second.
    EXPECT_EQ(bitmap.Pixel(0, 0), ColorToRGB(c.outerTopLeft));
    EXPECT_EQ(bitmap.Pixel(5, 0), ColorToRGB(c.outerTopLeft));
    EXPECT_EQ(bitmap.Pixel(0, 5), ColorToRGB(c.outerTopLeft));
    EXPECT_EQ(bitmap.Pixel(r, 0), ColorToRGB(c.outerBottomRight));
    EXPECT_EQ(bitmap.Pixel(0, b), ColorToRGB(c.outerBottomRight));
    EXPECT_EQ(bitmap.Pixel(r, 5), ColorToRGB(c.outerBottomRight));
    EXPECT_EQ(bitmap.Pixel(5, b), ColorToRGB(c.outerBottomRight));
    EXPECT_EQ(bitmap.Pixel(1, 1), ColorToRGB(c.innerTopLeft));
    EXPECT_EQ(bitmap.Pixel(6, 1), ColorToRGB(c.innerTopLeft));
    EXPECT_EQ(bitmap.Pixel(r - 1, b - 1), ColorToRGB(c.innerBottomRight));
    EXPECT_EQ(bitmap.Pixel(r - 1, 1), ColorToRGB(c.innerBottomRight));
    EXPECT_EQ(bitmap.Pixel(1, b - 1), ColorToRGB(c.innerBottomRight));
    // The middle is left alone.
    EXPECT_EQ(bitmap.Pixel(kWidth / 2, kHeight / 2), ColorToRGB(kBackdrop));
    EXPECT_TRUE(MatchesGolden(bitmap.Image(), "controls_bevel_" + std::to_string(c.style)));
  }
}

TEST_F(NewBevel, StyleIsMaskedAndUnknownStylesDrawNothing) {
  forms::TBitmap masked, plain, unknown;
  DrawOnBackdrop(masked, 0x80 | bvSunken);
  DrawOnBackdrop(plain, bvSunken);
  EXPECT_EQ(masked.Image(), plain.Image());
  for (int style : {6, 0x7F, 0xFF}) {
    DrawOnBackdrop(unknown, style);
    EXPECT_EQ(unknown.Pixel(0, 0), ColorToRGB(kBackdrop)) << style;
    EXPECT_EQ(unknown.Pixel(kWidth - 1, kHeight - 1), ColorToRGB(kBackdrop)) << style;
  }
}

}  // namespace
