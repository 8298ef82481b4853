// The installation step's forms: the progress window runs the install sequence, and the
// insert-disk dialog browses with the select-directory dialog.
#include "ui/installstep.h"

#include "install/installform.h"
#include "install/newdiskform.h"
#include "ui/seldir.h"
#include "ui/stepforms.h"

void RegisterInstallStep(TStepForms& steps) {
  steps.CreateInstallForm = [](TMainForm&) -> TSetupChildForm* { return CreateInstallForm(); };
  steps.RunInstallSequence = [](TSetupChildForm& form) {
    static_cast<TInstallForm&>(form).RunInstallSequence();
  };
  SetDiskBrowseProc(
      [](std::string& directory, forms::TForm&) { return SelectDirectory(directory); });
}
