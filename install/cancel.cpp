// The cancel check and the Abort/Retry/Ignore question of the install steps.
#include "install/cancel.h"

#include <utility>

#include "common/exception.h"
#include "common/msgbox.h"
#include "forms/app/application.h"
#include "install/installform.h"

namespace {

// Stops an install step from inside by throwing EAbort, both for a confirmed cancel and for Abort
// in the failure question, so callers unwind the same way for either.
TCancelCheckHook& Hook() {
  static TCancelCheckHook hook;
  return hook;
}

bool CancelRequested() {
  return InstallForm && InstallForm->CancelRequested;
}

}  // namespace

TCancelCheckHook SetCancelCheckHook(TCancelCheckHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void CheckForCancel() {
  if (Hook()) Hook()();
  if (CancelRequested()) throw EAbort();
  if (forms::Application) forms::Application->ProcessMessagesAtCheckPoint();
  // Handling the messages may have run the window code that sets CancelRequested, so the flag is
  // read again; otherwise the step would carry on until the next check point.
  if (CancelRequested()) throw EAbort();
}

bool AskAbortRetryIgnore(const std::string& text, const std::string& instruction) {
  if (InstallForm) InstallForm->FlushProgressPaint();
  switch (ShowMessageBox(text + "\r\n\r\n" + instruction, "", mkExclamation, MB_ABORTRETRYIGNORE)) {
    case IDRETRY:
      return false;
    case IDIGNORE:
      return true;
    default:
      throw EAbort();
  }
}
