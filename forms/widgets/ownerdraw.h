// What list and combo boxes tell an owner-drawing handler about the item being drawn.
#pragma once

#include <functional>

#include "forms/core/types.h"
#include "forms/graphics/color.h"

class QPainter;
class QRect;

namespace forms {

class TCanvas;
class TWinControl;
struct TFont;

enum TOwnerDrawStateBits : unsigned {
  odSelected = 1,
  odGrayed = 2,
  odDisabled = 4,
  odChecked = 8,
  odFocused = 16,
  odComboBoxEdit = 0x1000,  // the item shown in the closed combo box
};
using TOwnerDrawState = unsigned;

using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;

// Paints one owner-drawn item in the rectangle q of painter as Windows prepares it: the canvas
// gets the control's font, the item's background colour (the highlight colours when selected)
// and a default pen; then draw paints the item. Errors inside draw are shown, not thrown.
void PaintOwnerDrawnItem(TCanvas& canvas, QPainter* painter, const QRect& q, const TFont& font,
                         TColor background, TOwnerDrawState state,
                         const std::function<void(TRect)>& draw);

}  // namespace forms
