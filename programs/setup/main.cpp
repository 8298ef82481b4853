// The setup program: opens the machine, runs start-up, the main window with its message
// loop and the end of the program; exits 0 after a completed installation, 1 when setup
// ended without one, 2 when it could not begin (no display, no machine, bad automation
// script, a bad switch). --help and --version print their text and exit 0.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/driver.h"
#include "automation/start.h"
#include "automation/transcript.h"
#include "common/exception.h"
#include "common/platformfunc.h"
#include "forms/app/application.h"
#include "install/interruption.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/machine/machine.h"
#include "platform/winsim/machine_open.h"
#include "programs/setup/display.h"
#include "programs/setup/qtmessages.h"
#include "programs/setup/runwatch.h"
#include "programs/setup/switches.h"
#include "programs/setup/unattended.h"
#include "resources/registration.h"
#include "setup/finish.h"
#include "setup/messages.h"
#include "setup/startup.h"
#include "setup/state.h"
#include "support/instfunc.h"
#include "support/shelllink.h"
#include "ui/installstep.h"
#include "ui/mainform.h"
#include "ui/stepforms.h"
#include "ui/wizardstep.h"

namespace {

constexpr int kExitCompleted = 0;
constexpr int kExitNotCompleted = 1;
constexpr int kExitMisused = 2;

// Program initialisation: the new-shell flag, then the running Windows; the built-in bitmaps
// become loadable by name.
void InitializeProgram(TSetupState& state) {
  InitNewShellFlag();
  resources::RegisterBitmapResources();
  state.IsNTPlatform = RunningOnNT();
  const win::DWORD version = win::GetVersion();
  state.WindowsVersion =
      static_cast<std::uint16_t>(((version & 0xFF) << 8) | ((version >> 8) & 0xFF));
}

// Runs f; an error other than the silent abort is shown in the last-resort box. Returns
// whether f completed.
template <class F>
bool RunProtected(F&& f) {
  try {
    f();
    return true;
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowExceptionBox(e.what());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Help needs neither a display nor a machine.
  TSetupSwitches switches;
  std::vector<std::string> windowsArgs;
  if (auto code = ReadSetupSwitches(argc, argv, switches, windowsArgs)) return *code;
  // The program sees its Windows arguments only.
  std::vector<char*> windowsArgv;
  for (std::string& arg : windowsArgs)
    windowsArgv.push_back(arg.data());
  windowsArgv.push_back(nullptr);
  argc = static_cast<int>(windowsArgs.size());
  argv = windowsArgv.data();

  // An unattended run needs no display; --log is the transcript.
  if (switches.Unattended) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!switches.LogFile.empty()) setenv("SETUP_TRANSCRIPT", switches.LogFile.c_str(), 1);
  std::string noDisplay;
  if (!DisplayAvailable(noDisplay)) {
    std::fprintf(stderr, "%s\n", noDisplay.c_str());
    return kExitMisused;
  }

  try {
    win::SetCurrentMachine(win::OpenProcessMachine());
    win::InitProcess(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "setup: cannot open the machine: %s\n", e.what());
    return kExitMisused;
  }
  if (win::CurrentMachine().ReadOnly()) {  // an installation changes the machine
    std::fprintf(stderr, "setup: %s: the machine is read-only\n",
                 win::CurrentMachine().Root().c_str());
    return kExitNotCompleted;
  }

  RouteQtMessagesToTranscript();
  forms::TApplication application(argc, argv);
  try {
    automation::Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "setup: %s\n", e.what());
    automation::RecordExit(kExitMisused, "misuse");
    return kExitMisused;
  }
  FlushEarlyQtMessages();
  std::unique_ptr<TUnattendedRun> unattended;
  if (switches.Unattended)
    unattended = std::make_unique<TUnattendedRun>(switches.AcceptLicense, switches.Restart);
  std::unique_ptr<TRunWatch> watch;
  // The end of every run after this point: the last line, the check points, the exit event.
  auto finish = [&](int code) {
    std::string reason = watch ? watch->Reason(code) : "failed";
    // The unattended run left a prompt it could not answer: that is a failure, not a cancel.
    if (unattended && !unattended->Problem().empty() && reason == "cancelled") reason = "failed";
    if (unattended) unattended->PrintOutcome(reason);
    if (switches.CountChecks)
      std::printf("check points passed: %lld\n", watch ? watch->ChecksPassed() : 0LL);
    automation::RecordExit(code, reason);
    return code;
  };

  // From here a stop signal cancels the installation or ends setup; it never kills it.
  TStopSignalHandler stopSignals;

  TSetupState& state = SetupState();
  InitializeProgram(state);
  application.SetTitle(StartupMessage(msgTitleEnglish));
  application.SetTitle(StartupMessage(msgTitle));
  // COM lives as long as the program: initialised before its main code, ended at its end.
  std::unique_ptr<TComInitialization> com;
  if (!RunProtected([&com] { com = std::make_unique<TComInitialization>(); }))
    return finish(kExitNotCompleted);

  RegisterWizardStep();
  // The run list starts its programs through the install support functions.
  StepForms().ExecuteProgram = [](const std::string& fileName, const std::string& parameters,
                                  const std::string& workingDir, bool wait,
                                  const std::function<void()>& processMessages) {
    TExecuteResult result;
    result.Started =
        ExecuteProgram(fileName, parameters, workingDir, wait, processMessages, result.ErrorCode);
    return result;
  };

  // Step 2 of the background window: the progress window and the installation.
  RegisterInstallStep(StepForms());
  watch = std::make_unique<TRunWatch>(!switches.LogFile.empty());

  // One installation at a time: the lock lasts until the process ends. An installation that
  // was interrupted on this machine is rolled back first.
  std::unique_ptr<win::InstallLock> installLock;
  bool ready = false;
  RunProtected([&installLock, &ready] {
    installLock = TakeInstallLock();
    ready = installLock && RecoverInterruptedInstallation();
  });

  int code = kExitNotCompleted;
  if (ready && !stopSignals.Stopped() && RunProtected([] { StartUp(); })) {
    application.CreateForm<TMainForm>();
    application.Run();
    RunProtected([] { FinishUp(); });
    if (state.InstallationCompleted && !automation::Failed()) code = kExitCompleted;
  }
  return finish(code);
}
