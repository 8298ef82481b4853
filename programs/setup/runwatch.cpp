/*
 * Watches an installation by wrapping two of the step forms' functions and setting a cancel check
 * hook. The wrappers call the functions they replace, attach and detach the change log, and keep
 * whether a cancel was requested. The hook counts the check points; that count and the kept cancel
 * flag are what the rest of the program asks for at the end.
 */
#include "programs/setup/runwatch.h"

#include "automation/driver.h"
#include "install/cancel.h"
#include "install/installform.h"
#include "install/leavesetup.h"
#include "setup/state.h"
#include "ui/stepforms.h"

TRunWatch::TRunWatch(bool logChanges) : logChanges_(logChanges) {
  TStepForms& steps = StepForms();
  steps.CreateInstallForm = [this, create = steps.CreateInstallForm](TMainForm& mainForm) {
    TSetupChildForm* form = create(mainForm);
    if (logChanges_) static_cast<TInstallForm*>(form)->UndoLog.AddObserver(&changeLog_);
    return form;
  };
  steps.RunInstallSequence = [this, run = steps.RunInstallSequence](TSetupChildForm& form) {
    run(form);
    auto& installForm = static_cast<TInstallForm&>(form);
    cancelled_ = installForm.CancelRequested;
    installForm.UndoLog.RemoveObserver(&changeLog_);
    if (logChanges_ && installForm.Run.Completed) changeLog_.CompletedRun(installForm.Run);
  };
  SetCancelCheckHook([this] { CheckPoint(); });
}

TRunWatch::~TRunWatch() {
  SetCancelCheckHook(nullptr);
}

void TRunWatch::CheckPoint() {
  // Counted before the comparison, so the first check point is number 1. The test is for equality,
  // so the request is made at that point only.
  ++checks_;
  // The script's cancel-at-check N confirms the cancel at the N-th point, as the user's
  // "yes" to the leave question does, whatever the timing.
  const automation::TAutomationDriver* driver = automation::Driver();
  if (driver && driver->CancelAtCheck() == checks_ && InstallForm)
    InstallForm->CancelRequested = true;
}

std::string TRunWatch::Reason(int code) const {
  const TSetupState& state = SetupState();
  // A needed restart that was chosen counts as completed; only one not chosen gives
  // restart-required.
  if (code == 0)
    return state.NeedRestart && !state.RestartChosen ? "restart-required" : "completed";
  if (code == 2) return "misuse";
  return cancelled_ || LeaveConfirmed() ? "cancelled" : "failed";
}
