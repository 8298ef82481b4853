// TCheckBox: a check box whose OnClick follows every change of Checked, as VCL's does.
#pragma once

#include <QCheckBox>
#include <string>

#include "forms/core/control.h"

namespace forms {

class TCheckBox : public TWinControlOf<QCheckBox> {
 public:
  explicit TCheckBox(TControl* parent);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool on) { setChecked(on); }

  bool AutomationClick() override;
  bool AutomationCheck(bool checked) override;
};

}  // namespace forms
