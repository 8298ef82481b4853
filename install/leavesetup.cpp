// The leave-setup question through the program's message box.
#include "install/leavesetup.h"

#include "common/msgbox.h"
#include "install/enginemessages.h"

namespace {

bool& Confirmed() {
  static bool confirmed = false;
  return confirmed;
}

}  // namespace

bool AskLeaveSetup() {
  const bool yes = ShowMessageBox(EngineMessage(msgExitSetupText), EngineMessage(msgExitSetupTitle),
                                  mkQuestion, MB_YESNO | MB_DEFBUTTON2) == IDYES;
  // A Yes is never taken back: Yes followed by No on a second asking leaves the flag true, while
  // the caller still gets the latest answer.
  Confirmed() = Confirmed() || yes;
  return yes;
}

bool LeaveConfirmed() {
  return Confirmed();
}
