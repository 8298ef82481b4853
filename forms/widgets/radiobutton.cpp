/*
 * Wraps a Qt radio button so that becoming checked, by the user or by code, raises Click.
 */
#include "forms/widgets/radiobutton.h"

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"

namespace forms {

TRadioButton::TRadioButton(TControl* parent) : TWinControlOf<QRadioButton>(ParentWidget(parent)) {
  setFocusPolicy(Qt::StrongFocus);
  // Being unchecked, as when a sibling takes over, raises nothing.
  QObject::connect(this, &QRadioButton::toggled, [this](bool on) {
    if (on) CallSafely([this] { Click(); });
  });
  show();
}

std::string TRadioButton::Caption() const {
  return FromQString(text());
}

void TRadioButton::SetCaption(const std::string& caption) {
  setText(ToQString(caption));
}

void TRadioButton::SetChecked(bool on) {
  if (on) {
    setChecked(true);
  } else if (isChecked()) {
    // An exclusive radio button cannot be unchecked by itself.
    setAutoExclusive(false);
    setChecked(false);
    // Exclusivity returns only after the uncheck, so later checks still clear the siblings.
    setAutoExclusive(true);
  }
}

bool TRadioButton::AutomationClick() {
  click();
  return true;
}

bool TRadioButton::AutomationCheck(bool checked) {
  // click() does nothing on a disabled button, so the final comparison then reports false.
  if (checked && !isChecked()) click();
  if (!checked) SetChecked(false);
  return isChecked() == checked;
}

}  // namespace forms
