/*
 * Draws a rectangle's edge as up to two nested one-pixel borders, with an optional filled middle.
 * For the outer and then the inner border, Colors decides whether it exists and in which colours,
 * and Border paints it and shrinks the working rectangle, so the next step starts inside it.
 */
#include "forms/graphics/drawedge.h"

namespace forms {

namespace {

struct BorderColors {
  TColor topLeft;
  TColor bottomRight;
};

// Colours of one border: the outer one of BDR_*OUTER, the inner one of BDR_*INNER.
bool Colors(unsigned edge, bool outer, unsigned flags, BorderColors& out) {
  // BF_SOFT swaps the top-left colours of the outer and inner borders; the bottom-right ones stay.
  // It has no effect with BF_MONO or BF_FLAT, and BF_MONO wins over BF_FLAT.
  bool soft = flags & BF_SOFT;
  unsigned raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
  unsigned sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
  if (flags & BF_MONO) {
    if (!(edge & (raised | sunken))) return false;
    TColor c = outer ? clWindowFrame : clWindow;
    out = {c, c};
    return true;
  }
  if (flags & BF_FLAT) {
    if (!(edge & (raised | sunken))) return false;
    TColor c = outer ? clBtnShadow : clBtnFace;
    out = {c, c};
    return true;
  }
  if (edge & raised) {
    out = outer ? BorderColors{soft ? clBtnHighlight : cl3DLight, cl3DDkShadow}
                : BorderColors{soft ? cl3DLight : clBtnHighlight, clBtnShadow};
    return true;
  }
  if (edge & sunken) {
    out = outer ? BorderColors{soft ? cl3DDkShadow : clBtnShadow, clBtnHighlight}
                : BorderColors{soft ? clBtnShadow : cl3DDkShadow, cl3DLight};
    return true;
  }
  return false;
}

void Fill(TCanvas& canvas, int left, int top, int width, int height, TColor color) {
  // Without a device only the painting is skipped; Border still shrinks the rectangle, so
  // BF_ADJUST can be used for measuring.
  if (width <= 0 || height <= 0 || !canvas.HasDevice()) return;
  canvas.Painter()->fillRect(QRect(left, top, width, height), ToQColor(color));
}

// One border: top and left in the first colour, bottom and right (with the top-right and
// bottom-left corners) in the second, as Windows draws them.
void Border(TCanvas& canvas, TRect& r, const BorderColors& c, unsigned flags) {
  int w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0) return;
  // Top and left stop one pixel short only where a right or bottom side will take the corner. In a
  // 10 by 10 rectangle with all sides, top and left are 9 long, bottom and right 10.
  bool right = flags & BF_RIGHT, bottom = flags & BF_BOTTOM;
  if (flags & BF_TOP) Fill(canvas, r.Left, r.Top, right ? w - 1 : w, 1, c.topLeft);
  if (flags & BF_LEFT) Fill(canvas, r.Left, r.Top, 1, bottom ? h - 1 : h, c.topLeft);
  if (bottom) Fill(canvas, r.Left, r.Bottom - 1, w, 1, c.bottomRight);
  if (right) Fill(canvas, r.Right - 1, r.Top, 1, h, c.bottomRight);
  if (flags & BF_LEFT) ++r.Left;
  if (flags & BF_TOP) ++r.Top;
  if (right) --r.Right;
  if (bottom) --r.Bottom;
}

}  // namespace

void DrawEdge(TCanvas& canvas, TRect& r, unsigned edge, unsigned flags) {
  // Work goes on in a copy, so the caller's r stays unchanged without BF_ADJUST.
  TRect inner = r;
  BorderColors c;
  if (Colors(edge, true, flags, c)) Border(canvas, inner, c, flags);
  if (Colors(edge, false, flags, c)) Border(canvas, inner, c, flags);
  if (flags & BF_MIDDLE)
    Fill(canvas, inner.Left, inner.Top, inner.Width(), inner.Height(),
         (flags & BF_MONO) ? clWindow : clBtnFace);
  if (flags & BF_ADJUST) r = inner;
}

}  // namespace forms
