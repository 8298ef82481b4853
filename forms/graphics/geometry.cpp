/*
 * Grows or moves a rectangle in place; inflating by 2 adds 4 to width and height.
 */
#include "forms/graphics/geometry.h"

namespace forms {

void InflateRect(TRect& r, int dx, int dy) {
  r.Left -= dx;
  r.Top -= dy;
  r.Right += dx;
  r.Bottom += dy;
}

void OffsetRect(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Top += dy;
  r.Right += dx;
  r.Bottom += dy;
}

}  // namespace forms
