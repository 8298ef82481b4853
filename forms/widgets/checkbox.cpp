/*
 * Ties a Qt check box to the Click mechanism through toggled rather than clicked. A change made by
 * code therefore raises Click too, while setting the value it already has raises nothing.
 */
#include "forms/widgets/checkbox.h"

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"

namespace forms {

TCheckBox::TCheckBox(TControl* parent) : TWinControlOf<QCheckBox>(ParentWidget(parent)) {
  setFocusPolicy(Qt::StrongFocus);
  QObject::connect(this, &QCheckBox::toggled, [this] { CallSafely([this] { Click(); }); });
  show();
}

std::string TCheckBox::Caption() const {
  return FromQString(text());
}

void TCheckBox::SetCaption(const std::string& caption) {
  setText(ToQString(caption));
}

bool TCheckBox::AutomationClick() {
  click();
  return true;
}

bool TCheckBox::AutomationCheck(bool checked) {
  if (isChecked() != checked) click();
  // Qt's click does nothing on a disabled box, so the outcome is compared, not assumed.
  return isChecked() == checked;
}

}  // namespace forms
