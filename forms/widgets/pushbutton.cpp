#include "forms/widgets/pushbutton.h"

#include <QPainter>

#include "forms/graphics/canvas.h"
#include "forms/graphics/drawedge.h"
#include "forms/graphics/drawtext.h"
#include "forms/graphics/qtext.h"

namespace forms {

namespace {

// Windows' DrawFocusRect: every other pixel of the outline inverted.
void DrawFocusRect(QPainter& painter, const TRect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(Qt::NoPen);
  QColor white(255, 255, 255);
  auto dot = [&](int x, int y) {
    if ((x + y) % 2 == 0) painter.fillRect(QRect(x, y, 1, 1), white);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
  }
  painter.restore();
}

}  // namespace

void PaintPushButton(QPainter& painter, int width, int height, const std::string& caption,
                     const TFont& font, const TPushButtonLook& look) {
  TCanvas c(&painter);
  TRect r = Rect(0, 0, width, height);
  if (look.framed) {
    // The default button's black frame; the edge lies one pixel inside it.
    c.Brush = TBrush{clWindowFrame, bsSolid};
    c.FrameRect(r);
    InflateRect(r, -1, -1);
  }
  // Pressed: a flat shadow line inside the frame (a button pressed with the mouse has the
  // focus), else the sunken edge; at rest the raised edge (white and light top-left, black
  // and dark grey bottom-right).
  if (look.down)
    DrawEdge(c, r, EDGE_SUNKEN,
             BF_RECT | BF_MIDDLE | BF_ADJUST | (look.framed ? BF_FLAT : BF_SOFT));
  else
    DrawEdge(c, r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | BF_SOFT);

  TRect text = r;
  if (look.down) OffsetRect(text, 1, 1);
  c.Brush.Style = bsClear;
  c.Font = font;
  const unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (!look.enabled) {
    // Grayed as Windows draws it: a white copy one pixel down and right, grey on top.
    TRect shifted = text;
    OffsetRect(shifted, 1, 1);
    c.Font.Color = clBtnHighlight;
    c.DrawText(caption, shifted, flags);
    c.Font.Color = clBtnShadow;
  } else {
    c.Font.Color = clBtnText;
  }
  c.DrawText(caption, text, flags);

  if (look.focused) {
    TRect focus = r;
    InflateRect(focus, -1, -1);
    DrawFocusRect(painter, focus);
  }
}

bool ShowsDefaultFrame(const QPushButton& button) {
  if (button.hasFocus()) return true;
  if (!button.isDefault()) return false;
  const QWidget* focus = button.window()->focusWidget();
  return !(focus && focus != &button && qobject_cast<const QPushButton*>(focus));
}

void RepaintPushButtons(QWidget* window) {
  for (QPushButton* b : window->findChildren<QPushButton*>())
    b->update();
}

void TPlainPushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TPushButtonLook look;
  look.focused = hasFocus();
  look.framed = ShowsDefaultFrame(*this);
  look.down = isDown();
  look.enabled = isEnabled();
  PaintPushButton(painter, width(), height(), FromQString(text()), TFont(), look);
}

void TPlainPushButton::focusInEvent(QFocusEvent* e) {
  QPushButton::focusInEvent(e);
  for (QPushButton* b : window()->findChildren<QPushButton*>())
    b->update();
}

void TPlainPushButton::focusOutEvent(QFocusEvent* e) {
  QPushButton::focusOutEvent(e);
  for (QPushButton* b : window()->findChildren<QPushButton*>())
    b->update();
}

}  // namespace forms
