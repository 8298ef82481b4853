// The installation step's forms: the progress window runs the install sequence.
#include "ui/installstep.h"

#include "install/installform.h"
#include "ui/stepforms.h"

void RegisterInstallStep(TStepForms& steps) {
  steps.CreateInstallForm = [](TMainForm&) -> TSetupChildForm* { return CreateInstallForm(); };
  steps.RunInstallSequence = [](TSetupChildForm& form) {
    static_cast<TInstallForm&>(form).RunInstallSequence();
  };
}
