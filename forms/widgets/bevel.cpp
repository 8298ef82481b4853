/*
 * Draws a bevel as one-pixel lines in two colours, shadow and highlight, whose roles swap between
 * lowered and raised. The setters only store a value and call update, so the drawing happens later
 * in Paint, from the size at that time.
 */
#include "forms/widgets/bevel.h"

namespace forms {

TBevel::TBevel(TControl* parent) : TGraphicControl(parent) {}

void TBevel::SetShape(TBevelShape shape) {
  shape_ = shape;
  update();
}

void TBevel::SetStyle(TBevelStyle style) {
  style_ = style;
  update();
}

void TBevel::Paint() {
  TCanvas& c = Canvas();
  int w = Width(), h = Height();
  TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  // Sets the whole pen each time, so no line depends on the one before. End points lie one past
  // the last pixel wanted, as Windows' LineTo leaves its end point out.
  auto line = [&c](TColor color, int x1, int y1, int x2, int y2) {
    c.Pen.Color = color;
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox:
      line(first, 0, 0, w, 0);
      line(first, 0, 0, 0, h);
      // Drawn after the first colour, so the top right and bottom left corners take the second.
      line(second, 0, h - 1, w, h - 1);
      line(second, w - 1, 0, w - 1, h);
      break;
    case bsFrame:
      // Two nested frames: the etched look.
      line(first, 0, 0, w - 1, 0);
      // The first colour's frame spans columns 0 to w-2, the second's columns 1 to w-1: at width
      // 10, 0 to 8 and 1 to 9. Rows are shifted in the same way.
      line(first, 0, 0, 0, h - 1);
      line(first, w - 2, 1, w - 2, h - 1);
      line(first, 1, h - 2, w - 1, h - 2);
      line(second, 1, 1, w - 2, 1);
      line(second, 1, 1, 1, h - 2);
      line(second, w - 1, 0, w - 1, h);
      line(second, 0, h - 1, w, h - 1);
      break;
    case bsTopLine:
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    case bsSpacer:
      break;
  }
}

}  // namespace forms
