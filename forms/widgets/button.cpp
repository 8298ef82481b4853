/*
 * Joins a Qt push button to the form's modal result and paints it in the Windows look. User and
 * scripted clicks both arrive through Qt's clicked signal, which calls Click inside CallSafely.
 * Painting reads the current state afresh each time, so a change of focus only has to ask for a
 * repaint.
 */
#include "forms/widgets/button.h"

#include <QPainter>

#include "forms/core/form.h"
#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"
#include "forms/widgets/pushbutton.h"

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
  // A modal result of 0 leaves the form alone. The form's result is set before the inherited
  // Click, so a handler run there can still change it.
  if (modalResult_ != 0)
    if (TForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TControl::Click();
}

bool TButton::AutomationClick() {
  if (!isEnabled() || !isVisible()) return false;
  click();
  return true;
}

bool TButton::ShowsDefaultFrame() const {
  // The qualification picks the free function; the bare name would find this member.
  return forms::ShowsDefaultFrame(*this);
}

void TButton::focusInEvent(QFocusEvent* e) {
  QPushButton::focusInEvent(e);
  // The default frame can move to or from another button, so repainting this one is not enough.
  RepaintPushButtons(window());
}

void TButton::focusOutEvent(QFocusEvent* e) {
  QPushButton::focusOutEvent(e);
  RepaintPushButtons(window());
}

void TButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TPushButtonLook look;
  look.framed = ShowsDefaultFrame();
  look.down = isDown();
  look.enabled = isEnabled();
  look.focused = hasFocus();
  PaintPushButton(painter, width(), height(), Caption(), Font(), look);
}

}  // namespace forms
