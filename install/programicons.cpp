// The icon step. Not built yet: this stand-in is what the step does when there is no icon to
// make (nothing: no gauge units, no records). When icons are wanted it reports, as the step
// reports an icon error, that it cannot make them, and the installation goes on without them.
#include "install/programicons.h"

#include "common/exception.h"
#include "forms/app/application.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "setup/state.h"

void MakeProgramIcons() {
  const TSetupState& state = SetupState();
  const bool uninstallIcon = (state.SetupHeader.Options & hoMakeUninstaller) != 0 &&
                             ((state.SetupHeader.Options & hoForceUninstallIcon) != 0 ||
                              !CurrentInstallForm().Run.ListingWritten);
  if (state.IconEntries.empty() && !uninstallIcon) return;
  forms::Application->ShowException(Exception(EngineMessage(msgIconStepMissing)));
}
