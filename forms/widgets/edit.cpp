#include "forms/widgets/edit.h"

#include <QValidator>

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"

namespace forms {

namespace {

// Refuses input that would make the text longer than the limit in code page 936 bytes.
class TByteLimit : public QValidator {
 public:
  TByteLimit(const int* limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int&) const override {
    return (*limit_ <= 0 || AnsiLength(input) <= *limit_) ? Acceptable : Invalid;
  }

 private:
  const int* limit_;
};

}  // namespace

TEdit::TEdit(TControl* parent) : TWinControlOf<QLineEdit>(ParentWidget(parent)) {
  // An edit's own colour is the window colour, not its form's face colour.
  SetColor(clWindow);
  setValidator(new TByteLimit(&maxLength_, this));
  QObject::connect(this, &QLineEdit::textChanged, [this] {
    CallSafely([this] {
      if (OnChange) OnChange(this);
    });
  });
  setFocusPolicy(Qt::StrongFocus);
  show();
}

std::string TEdit::Text() const {
  return FromQString(text());
}

void TEdit::SetText(const std::string& text) {
  QString t = ToQString(text);
  if (t != this->text()) setText(t);
}

void TEdit::SetMaxLength(int bytes) {
  maxLength_ = bytes < 0 ? 0 : bytes;
}

bool TEdit::AutomationSetText(const std::string& text) {
  if (isReadOnly() || !isEnabled()) return false;
  QString t = ToQString(text);
  if (maxLength_ > 0 && AnsiLength(t) > maxLength_) return false;
  setFocus(Qt::OtherFocusReason);
  // As if typed: the text is replaced as a whole, the edit's undo and change events follow.
  selectAll();
  insert(t);
  return true;
}

bool TEdit::AutomationRead(std::string& text) const {
  text = Text();
  return true;
}

}  // namespace forms
