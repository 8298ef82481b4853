/*
 * Wraps the drawing of one list or combo item: the canvas borrows the painter only for the call to
 * draw.
 */
#include "forms/widgets/ownerdraw.h"

#include <QPainter>

#include "forms/core/safecall.h"
#include "forms/graphics/canvas.h"

namespace forms {

void PaintOwnerDrawnItem(TCanvas& canvas, QPainter* painter, const QRect& q, const TFont& font,
                         TColor background, TOwnerDrawState state,
                         const std::function<void(TRect)>& draw) {
  painter->save();
  canvas.SetPainter(painter);
  canvas.Font = font;
  canvas.Brush = TBrush{(state & odSelected) ? clHighlight : background, bsSolid};
  if (state & odSelected) canvas.Font.Color = clHighlightText;
  canvas.Pen = TPen{};
  CallSafely([&] { draw(Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1)); });
  // Reached even when draw throws, since CallSafely keeps the exception, so save and restore stay
  // paired.
  canvas.SetPainter(nullptr);
  painter->restore();
}

}  // namespace forms
