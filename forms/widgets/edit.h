// TEdit: a one-line edit whose MaxLength counts code page 936 bytes, as an ANSI edit does.
#pragma once

#include <QLineEdit>
#include <string>

#include "forms/core/control.h"

namespace forms {

class TEdit : public TWinControlOf<QLineEdit> {
 public:
  explicit TEdit(TControl* parent);

  std::string Text() const;
  void SetText(const std::string& text);
  int MaxLength() const { return maxLength_; }
  // 0: no limit.
  void SetMaxLength(int bytes);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }

  // Raised after every change of the text, typed or set.
  TNotifyEvent OnChange;

  bool AutomationSetText(const std::string& text) override;
  bool AutomationRead(std::string& text) const override;

 private:
  int maxLength_ = 0;
};

}  // namespace forms
