/*
 * Adapts a QPlainTextEdit to Windows line ends and form keys. Text passes through Text and
 * SetText, which convert between CR LF outside and the single LF that Qt uses. Keys go to
 * DoKeyDown first, then to the form or the editor.
 */
#include "forms/widgets/memo.h"

#include <QTextBlock>

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"

namespace forms {

TMemo::TMemo(TControl* parent) : TWinControlOf<QPlainTextEdit>(ParentWidget(parent)) {
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  QObject::connect(this, &QPlainTextEdit::textChanged, [this] {
    CallSafely([this] {
      if (OnChange) OnChange(this);
    });
  });
  show();
}

std::string TMemo::Text() const {
  QString t = toPlainText();
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return FromQString(t);
}

void TMemo::SetText(const std::string& text) {
  QString t = ToQString(text);
  // CR LF pairs must go before lone CRs: "a\r\nb" becomes "a\nb", while the other order would make
  // two line breaks of it.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setPlainText(t);
}

int TMemo::LineCount() const {
  // Counts paragraphs, not wrapped rows; an empty memo has 1.
  return document()->blockCount();
}

// This also sets the wrapping, so of this and SetWordWrap the later call decides.
void TMemo::SetScrollBars(TScrollStyle style) {
  bool h = style == ssHorizontal || style == ssBoth;
  bool v = style == ssVertical || style == ssBoth;
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // A memo with a horizontal scroll bar does not wrap its lines.
  setLineWrapMode(h ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TMemo::SetWordWrap(bool on) {
  setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::keyPressEvent(QKeyEvent* e) {
  bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (DoKeyDown(e)) return;
  // A read-only memo passes Enter on even with wantReturns_ set, as there is nothing to type.
  if ((enter && (!wantReturns_ || isReadOnly())) || e->key() == Qt::Key_Escape) {
    e->ignore();  // the form presses its default or cancel button
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

bool TMemo::AutomationSetText(const std::string& text) {
  if (isReadOnly() || !isEnabled()) return false;
  SetText(text);
  return true;
}

bool TMemo::AutomationRead(std::string& text) const {
  text = Text();
  return true;
}

}  // namespace forms
