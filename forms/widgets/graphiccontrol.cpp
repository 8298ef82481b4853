/*
 * Lends the canvas a painter for one paint event at a time and turns a left press and release into
 * Click. Each paint starts from the control's own font and colour and a default pen, so settings
 * left by an earlier Paint do not carry over.
 */
#include "forms/widgets/graphiccontrol.h"

#include <QMouseEvent>
#include <QPainter>

#include "forms/core/safecall.h"

namespace forms {

TGraphicControl::TGraphicControl(TControl* parent) : QWidget(ParentWidget(parent)), TControl(this) {
  setFocusPolicy(Qt::NoFocus);
  show();
}

void TGraphicControl::Paint() {}

void TGraphicControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  canvas_.SetPainter(&painter);
  canvas_.Font = Font();
  canvas_.Brush = TBrush{Color(), bsSolid};
  canvas_.Pen = TPen{};
  // Painting never lets an exception into Qt: it is shown as the message loop would.
  CallSafely([this] { Paint(); });
  canvas_.SetPainter(nullptr);
}

void TGraphicControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(e);
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* e) {
  // Dragging out of the control before releasing the button cancels the click.
  bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
  pressed_ = false;
  QWidget::mouseReleaseEvent(e);
  // Click comes last, when pressed_ is already cleared for whatever the handler does.
  if (click) Click();
}

void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* e) {
  QWidget::mouseDoubleClickEvent(e);
  if (OnDblClick) OnDblClick(this);
}

}  // namespace forms
