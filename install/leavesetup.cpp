// The leave-setup question through the program's message box.
#include "install/leavesetup.h"

#include "common/msgbox.h"
#include "install/enginemessages.h"

bool AskLeaveSetup() {
  return ShowMessageBox(EngineMessage(msgExitSetupText), EngineMessage(msgExitSetupTitle),
                        mkQuestion, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
