// TButton: a push button with Default (Enter), Cancel (Esc) and a ModalResult that it gives
// its form when clicked, painted as a Windows push button.
#pragma once

#include <QPushButton>
#include <string>

#include "forms/core/control.h"

namespace forms {

class TButton : public TWinControlOf<QPushButton> {
 public:
  explicit TButton(TControl* parent);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  bool IsButton() const override { return true; }
  bool IsDefaultButton() const override { return default_; }
  bool IsCancelButton() const override { return cancel_; }

  // Gives the form the button's modal result, then raises OnClick.
  void Click() override;
  bool AutomationClick() override;

  // Whether the button shows the black frame of the button Enter presses: the focused
  // button, else the default button while no other button has the focus.
  bool ShowsDefaultFrame() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

}  // namespace forms
