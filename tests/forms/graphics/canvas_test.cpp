#include "forms/graphics/canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "forms/graphics/bitmap.h"
#include "forms/graphics/drawedge.h"
#include "forms/graphics/resources.h"
#include "testsupport/golden.h"

namespace {

using forms::TColor;

// Draws on a white image of the given size and hands back the pixels as colours.
class Surface {
 public:
  Surface(int w, int h) : image_(w, h, QImage::Format_RGB32) { image_.fill(Qt::white); }
  template <class F>
  void Paint(F f) {
    QPainter p(&image_);
    forms::TCanvas c(&p);
    f(c);
  }
  TColor At(int x, int y) const { return forms::FromQColor(image_.pixelColor(x, y)); }

 private:
  QImage image_;
};

const TColor kWhite = forms::RGB(255, 255, 255);
const TColor kGray = forms::RGB(128, 128, 128);
const TColor kBlack = forms::RGB(0, 0, 0);
const TColor kSilver = forms::RGB(192, 192, 192);

TEST(Canvas, FillRectLeavesRightAndBottomEdgeOut) {
  EnsureTestApplication();
  Surface s(10, 10);
  s.Paint([](forms::TCanvas& c) {
    c.Brush.Color = forms::clNavy;
    c.FillRect(forms::Rect(2, 2, 5, 5));
  });
  EXPECT_EQ(s.At(2, 2), forms::clNavy);
  EXPECT_EQ(s.At(4, 4), forms::clNavy);
  EXPECT_EQ(s.At(5, 4), kWhite);
  EXPECT_EQ(s.At(4, 5), kWhite);
}

// The colours of the classic 3D edges, corner pixels included.
TEST(Canvas, DrawEdgeTable) {
  EnsureTestApplication();
  struct Case {
    unsigned edge, flags;
    TColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
  } cases[] = {
      {forms::EDGE_SUNKEN, forms::BF_RECT, kGray, kWhite, kBlack, kSilver},
      {forms::EDGE_RAISED, forms::BF_RECT, kSilver, kBlack, kWhite, kGray},
      {forms::EDGE_SUNKEN, forms::BF_RECT | forms::BF_SOFT, kBlack, kWhite, kGray, kSilver},
      {forms::EDGE_RAISED, forms::BF_RECT | forms::BF_SOFT, kWhite, kBlack, kSilver, kGray},
  };
  for (const Case& k : cases) {
    Surface s(10, 10);
    forms::TRect r = forms::Rect(0, 0, 10, 10);
    s.Paint([&](forms::TCanvas& c) { forms::DrawEdge(c, r, k.edge, k.flags); });
    EXPECT_EQ(s.At(0, 0), k.outerTopLeft) << k.edge << "/" << k.flags;
    EXPECT_EQ(s.At(0, 8), k.outerTopLeft);
    EXPECT_EQ(s.At(9, 0), k.outerBottomRight);  // the top-right corner is the bottom's
    EXPECT_EQ(s.At(0, 9), k.outerBottomRight);  // the bottom-left corner too
    EXPECT_EQ(s.At(9, 9), k.outerBottomRight);
    EXPECT_EQ(s.At(1, 1), k.innerTopLeft);
    EXPECT_EQ(s.At(8, 8), k.innerBottomRight);
    EXPECT_EQ(s.At(2, 2), kWhite);
    EXPECT_EQ(r, forms::Rect(0, 0, 10, 10));  // unchanged without BF_ADJUST
  }
  // The one-pixel sunken outer edge with BF_ADJUST shrinks the rectangle by one.
  Surface s(6, 6);
  forms::TRect r = forms::Rect(0, 0, 6, 6);
  s.Paint([&](forms::TCanvas& c) {
    forms::DrawEdge(c, r, forms::BDR_SUNKENOUTER, forms::BF_RECT | forms::BF_ADJUST);
  });
  EXPECT_EQ(r, forms::Rect(1, 1, 5, 5));
  EXPECT_EQ(s.At(0, 0), kGray);
  EXPECT_EQ(s.At(5, 5), kWhite);
}

// A 2 x 2 24-bit BMP: blue, red / green, white (bottom-up rows).
std::string TinyBmp() {
  const unsigned char bytes[] = {
      'B', 'M', 70, 0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
      16,  0,   0,  0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,  // info header
      0,   255, 0,  255, 255, 255, 0, 0,  // bottom row: green, white, pad
      255, 0,   0,  0,   0,   255, 0, 0,  // top row: blue, red, pad
  };
  return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

TEST(Bitmap, LoadReplaceAndDrawTransparent) {
  EnsureTestApplication();
  forms::TBitmap bmp;
  bmp.LoadFromBytes(TinyBmp());
  ASSERT_EQ(bmp.Width(), 2);
  EXPECT_EQ(bmp.Pixel(0, 0), forms::clBlue);
  EXPECT_EQ(bmp.Pixel(1, 0), forms::clRed);
  EXPECT_EQ(bmp.Pixel(0, 1), forms::clLime);
  // The bottom-left pixel is the transparent colour unless one is set.
  EXPECT_EQ(bmp.TransparentColor(), forms::clLime);

  bmp.SetTransparent(true);
  Surface s(4, 4);
  s.Paint([&](forms::TCanvas& c) { c.Draw(1, 1, bmp); });
  EXPECT_EQ(s.At(1, 1), forms::clBlue);
  EXPECT_EQ(s.At(1, 2), kWhite);  // the transparent green left the surface as it was

  // BrushCopy: pure blue replaced by the brush colour.
  Surface t(2, 2);
  t.Paint([&](forms::TCanvas& c) {
    c.Brush.Color = forms::clSilver;
    c.BrushCopy(forms::Rect(0, 0, 2, 2), bmp, forms::Rect(0, 0, 2, 2), forms::clBlue);
  });
  EXPECT_EQ(t.At(0, 0), kSilver);
  EXPECT_EQ(t.At(1, 0), forms::clRed);

  bmp.ReplaceColor(forms::clRed, forms::clYellow);
  EXPECT_EQ(bmp.Pixel(1, 0), forms::clYellow);
  EXPECT_THROW(bmp.LoadFromBytes("not a bitmap"), std::runtime_error);
  EXPECT_EQ(bmp.Pixel(1, 0), forms::clYellow);  // a failed load keeps the picture
}

TEST(Bitmap, ResourcesByNameIgnoringCase) {
  EnsureTestApplication();
  forms::RegisterBitmapResource("TESTPICTURE", TinyBmp());
  forms::TBitmap bmp;
  bmp.LoadFromResourceName("TestPicture");
  EXPECT_EQ(bmp.Height(), 2);
  EXPECT_THROW(bmp.LoadFromResourceName("NOSUCHPICTURE"), std::runtime_error);
}

TEST(Bitmap, CanvasDrawsIntoTheBitmap) {
  EnsureTestApplication();
  forms::TBitmap bmp;
  bmp.SetSize(3, 3);
  bmp.Canvas().Brush.Color = forms::clTeal;
  bmp.Canvas().FillRect(forms::Rect(0, 0, 2, 2));
  EXPECT_EQ(bmp.Pixel(1, 1), forms::clTeal);
  EXPECT_EQ(bmp.Pixel(2, 2), kWhite);
  bmp.Canvas().SetPixel(2, 2, forms::clMaroon);
  EXPECT_EQ(bmp.Pixel(2, 2), forms::clMaroon);
}

}  // namespace
