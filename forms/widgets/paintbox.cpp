/*
 * Clears the brush style, then leaves the painting to OnPaint.
 */
#include "forms/widgets/paintbox.h"

namespace forms {

TPaintBox::TPaintBox(TControl* parent) : TGraphicControl(parent) {}

void TPaintBox::Paint() {
  Canvas().Brush.Style = bsClear;
  if (OnPaint) OnPaint(this);
}

}  // namespace forms
