/*
 * Shows modal message boxes and formats their text. ShowMessageBox records the focus and each form
 * it changes in a TFormsRestorer, then runs the box; the restorer's destructor undoes the changes
 * on return or exception. ShowMessageBoxFmt builds its text first and then takes the same path.
 * Loading this unit also tells the form library to treat EAbort as silent.
 */
#include "common/msgbox.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "common/exception.h"
#include "forms/app/application.h"
#include "forms/core/form.h"

namespace {

// The program's silent abort unwinds through the form library's handlers without a box.
const bool kSilentTestInstalled = [] {
  forms::SetSilentExceptionTest(
      [](const std::exception& e) { return dynamic_cast<const EAbort*>(&e) != nullptr; });
  return true;
}();

// Restores what ShowMessageBox changed, on every way out.
class TFormsRestorer {
 public:
  // A QPointer turns null when its widget is destroyed, so a form deleted while the box is up is
  // skipped on restore.
  std::vector<QPointer<forms::TForm>> Disabled;
  std::vector<QPointer<forms::TForm>> Topmost;
  QPointer<QWidget> Focus;

  ~TFormsRestorer() {
    for (auto& f : Topmost)
      if (f) f->SetTopmost(true);
    for (auto& f : Disabled)
      if (f) f->EnableWindow(true);
    // Focus comes last because a disabled widget cannot take it; its form has to be enabled again
    // first.
    if (Focus && Focus->isVisible()) Focus->setFocus(Qt::OtherFocusReason);
  }
};

}  // namespace

unsigned MessageKindIcon(TMessageKind kind) {
  switch (kind) {
    case mkInfo:
      return forms::MB_ICONINFORMATION;
    case mkQuestion:
      return forms::MB_ICONQUESTION;
    case mkExclamation:
      return forms::MB_ICONEXCLAMATION;
    case mkStop:
      return forms::MB_ICONSTOP;
  }
  return 0;
}

std::string MessageKindCaption(TMessageKind kind) {
  switch (kind) {
    case mkInfo:
      return "Information";
    case mkQuestion:
      return "Confirm";
    case mkExclamation:
    case mkStop:
      return "Error";
  }
  return "";
}

const char* MessageKindName(TMessageKind kind) {
  switch (kind) {
    case mkInfo:
      return "mkInfo";
    case mkQuestion:
      return "mkQuestion";
    case mkExclamation:
      return "mkExclamation";
    case mkStop:
      return "mkStop";
  }
  return "";
}

int ShowMessageBox(const std::string& text, const std::string& caption, TMessageKind kind,
                   unsigned flags) {
  (void)kSilentTestInstalled;
  TFormsRestorer restore;
  // Read before the loop, since disabling a form takes the focus away from its widgets.
  restore.Focus = QApplication::focusWidget();
  if (forms::Application) {
    for (forms::TForm* form : forms::Application->Forms()) {
      if (!form->HandleAllocated()) continue;
      // Only forms enabled at this moment are recorded. One that was already disabled, for
      // instance by an outer message box, stays disabled when this box closes.
      if (form->IsWindowEnabled()) {
        form->EnableWindow(false);
        restore.Disabled.emplace_back(form);
      }
      if (form->isVisible() && form->FormStyle() == forms::fsStayOnTop && form->Topmost()) {
        form->SetTopmost(false);
        form->raise();
        restore.Topmost.emplace_back(form);
      }
    }
  }
  std::string shown = caption.empty() ? MessageKindCaption(kind) : caption;
  forms::TMessageKindScope scope(MessageKindName(kind));
  unsigned all = flags | MessageKindIcon(kind);
  if (forms::Application) return forms::Application->MessageBox(text, shown, all);
  return forms::MessageBoxA(nullptr, text, shown, all);
}

// Arguments are used in order, one for each placeholder but none for %%: "%s: %d of 100%%" with
// "Copy" and 7 gives "Copy: 7 of 100%". Arguments left over are ignored.
std::string FormatMessageText(const std::string& format, const std::vector<TFormatArg>& args) {
  std::string out;
  size_t next = 0;
  auto invalid = [&format] {
    return Exception("Format '" + format + "' invalid or incompatible with argument");
  };
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // A "%" as the last character has no conversion to read.
    if (i + 1 >= format.size()) throw invalid();
    char conversion = format[++i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) throw invalid();
    const TFormatArg& arg = args[next++];
    // The argument's type must match the conversion exactly: a number for %s raises instead of
    // being converted.
    if (conversion == 's' && std::holds_alternative<std::string>(arg))
      out += std::get<std::string>(arg);
    else if ((conversion == 'd' || conversion == 'u') && std::holds_alternative<long long>(arg))
      out += std::to_string(std::get<long long>(arg));
    else
      throw invalid();
  }
  return out;
}

int ShowMessageBoxFmt(const std::string& format, const std::vector<TFormatArg>& args,
                      const std::string& caption, TMessageKind kind, unsigned flags) {
  // The text is complete before ShowMessageBox starts, so a bad format raises before any form is
  // disabled.
  return ShowMessageBox(FormatMessageText(format, args), caption, kind, flags);
}
