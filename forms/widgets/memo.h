// TMemo: a multi-line edit (read-only for the license and information texts); with
// WantReturns off Enter goes to the form's default button.
#pragma once

#include <QPlainTextEdit>
#include <string>

#include "forms/core/control.h"

namespace forms {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControlOf<QPlainTextEdit> {
 public:
  explicit TMemo(TControl* parent);

  // Lines end in CR LF, as Windows keeps them.
  std::string Text() const;
  void SetText(const std::string& text);
  int LineCount() const;
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }
  void SetScrollBars(TScrollStyle style);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool on) { wantReturns_ = on; }
  void SetWordWrap(bool on);

  TNotifyEvent OnChange;

  bool AutomationSetText(const std::string& text) override;
  bool AutomationRead(std::string& text) const override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool wantReturns_ = true;
};

}  // namespace forms
