// TRadioButton: a radio button; the radio buttons of one parent exclude each other.
#pragma once

#include <QRadioButton>
#include <string>

#include "forms/core/control.h"

namespace forms {

class TRadioButton : public TWinControlOf<QRadioButton> {
 public:
  explicit TRadioButton(TControl* parent);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Checked() const { return isChecked(); }
  // Checking one unchecks the others of the parent; unchecking leaves none checked.
  void SetChecked(bool on);

  bool AutomationClick() override;
  bool AutomationCheck(bool checked) override;
};

}  // namespace forms
