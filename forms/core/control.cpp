/*
 * Gives the library's controls their common behaviour on top of Qt: a TControl keeps a pointer to
 * its widget and forwards name, bounds and visibility to it. Font and colour are also stored here,
 * and ApplyColors turns them into the widget's palette. The Automation methods refuse with false
 * unless a control brings its own. TWinControl adds focus and key handling.
 */
#include "forms/core/control.h"

#include "forms/core/keys.h"
#include "forms/graphics/qtext.h"

namespace forms {

TControl::TControl(QWidget* self) : self_(self) {
  // A control takes its parent's font and colour, as VCL's ParentFont and ParentColor do.
  if (auto* parent = self->parentWidget()) {
    if (auto* p = dynamic_cast<TControl*>(parent)) {
      font_ = p->font_;
      color_ = p->color_;
    }
  }
  self_->setFont(font_.ToQFont());
}

std::string TControl::Name() const {
  return FromQString(self_->objectName());
}

void TControl::SetName(const std::string& name) {
  self_->setObjectName(ToQString(name));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  self_->setGeometry(left, top, width, height);
}

void TControl::SetVisible(bool visible) {
  self_->setVisible(visible);
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  self_->setFont(font.ToQFont());
  ApplyColors();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  // Has to be cleared before ApplyColors, which leaves the background roles alone while the flag
  // is set.
  parentColor_ = false;
  ApplyColors();
}

void TControl::ApplyColors() {
  QPalette pal = self_->palette();
  QColor text = ToQColor(font_.Color);
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::Text, text);
  pal.setColor(QPalette::ButtonText, text);
  if (!parentColor_) {
    QColor back = ToQColor(color_);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Button, back);
  }
  self_->setPalette(pal);
}

TPoint TControl::ClientToScreen(TPoint p) const {
  QPoint q = self_->mapToGlobal(QPoint(p.X, p.Y));
  return {q.x(), q.y()};
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

bool TControl::AutomationClick() {
  return false;
}
bool TControl::AutomationSetText(const std::string&) {
  return false;
}
bool TControl::AutomationCheck(bool) {
  return false;
}
bool TControl::AutomationRead(std::string&) const {
  return false;
}
bool TControl::AutomationSelect(const std::string&) {
  return false;
}

bool TWinControl::CanFocus() const {
  return self_->isVisible() && self_->isEnabled() && self_->focusPolicy() != Qt::NoFocus;
}

void TWinControl::SetTabStop(bool on) {
  // Without a tab stop the control is skipped by Tab but still takes the focus from a mouse click.
  self_->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::DoKeyDown(QKeyEvent* e) {
  if (!OnKeyDown) return false;
  unsigned short key = VirtualKeyFromQt(e->key());
  if (!key) return false;
  TShiftState shift = 0;
  if (e->modifiers() & Qt::ShiftModifier) shift |= ssShift;
  if (e->modifiers() & Qt::AltModifier) shift |= ssAlt;
  if (e->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
  OnKeyDown(this, key, shift);
  // The handler can change key, and setting it to 0 means the key is used up. Any other value
  // returns false, leaving the event to the caller; keys without a virtual key code never reach
  // the handler.
  if (key == 0) {
    e->accept();
    return true;
  }
  return false;
}

}  // namespace forms
