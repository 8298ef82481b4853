#include "forms/button.h"

#include "forms/application.h"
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

}  // namespace forms
