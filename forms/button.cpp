#include "forms/button.h"

#include <QPainter>

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/drawedge.h"
#include "forms/drawtext.h"
#include "forms/form.h"
#include "forms/qtext.h"

namespace forms {

TButton::TButton(TControl* parent) : TWinControlOf<QPushButton>(ParentWidget(parent)) {
  setAutoDefault(false);  // Enter goes to the form, which presses the right button
  setFocusPolicy(Qt::StrongFocus);
  QObject::connect(this, &QPushButton::clicked, [this] { CallSafely([this] { Click(); }); });
  show();
}

std::string TButton::Caption() const {
  return FromQString(text());
}

void TButton::SetCaption(const std::string& caption) {
  setText(ToQString(caption));
}

void TButton::SetDefault(bool on) {
  default_ = on;
  setDefault(on);
}

void TButton::Click() {
  if (modalResult_ != 0)
    if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
  TControl::Click();
}

bool TButton::AutomationClick() {
  if (!isEnabled() || !isVisible()) return false;
  click();
  return true;
}

namespace {

// The buttons of the window the button lies on, the button itself included.
QList<TButton*> ButtonsOf(QWidget* window) {
  QList<TButton*> out;
  for (QPushButton* w : window->findChildren<QPushButton*>())
    if (auto* b = dynamic_cast<TButton*>(w)) out.append(b);
  return out;
}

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

bool TButton::ShowsDefaultFrame() const {
  if (hasFocus()) return true;
  if (!default_) return false;
  for (TButton* b : ButtonsOf(window()))
    if (b != this && b->hasFocus()) return false;
  return true;
}

void TButton::UpdateSiblings() {
  for (TButton* b : ButtonsOf(window()))
    if (b != this) b->update();
}

void TButton::focusInEvent(QFocusEvent* e) {
  QPushButton::focusInEvent(e);
  UpdateSiblings();
}

void TButton::focusOutEvent(QFocusEvent* e) {
  QPushButton::focusOutEvent(e);
  UpdateSiblings();
}

void TButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas c(&painter);
  TRect r = Rect(0, 0, width(), height());
  bool framed = ShowsDefaultFrame();
  bool down = isDown();
  if (framed) {
    // The default button's black frame; the edge lies one pixel inside it.
    c.Brush = TBrush{clWindowFrame, bsSolid};
    c.FrameRect(r);
    InflateRect(r, -1, -1);
  }
  // Pressed: a flat shadow line inside the frame (a button pressed with the mouse has the
  // focus), else the sunken edge; at rest the raised edge (white and light top-left, black
  // and dark grey bottom-right).
  if (down)
    DrawEdge(c, r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST | (framed ? BF_FLAT : BF_SOFT));
  else
    DrawEdge(c, r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | BF_SOFT);

  TRect text = r;
  if (down) OffsetRect(text, 1, 1);
  c.Brush.Style = bsClear;
  c.Font = Font();
  const unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  std::string caption = Caption();
  if (!isEnabled()) {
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

  if (hasFocus()) {
    TRect focus = r;
    InflateRect(focus, -1, -1);
    DrawFocusRect(painter, focus);
  }
}

}  // namespace forms
