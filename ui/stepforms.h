// The forms and actions the background window's step sequence hands over to: the wizard,
// the progress window with the installation and starting programs.
// The units that provide them fill in StepForms(); a step whose form is missing ends the
// sequence cleanly.
#pragma once

#include <functional>
#include <string>

class TMainForm;
class TSetupChildForm;

// The wizard as the background window drives it.
class TStepWizard {
 public:
  virtual ~TStepWizard() = default;
  virtual TSetupChildForm& Form() = 0;
  // The user's choices when leaving the ready page.
  virtual std::string DirText() const = 0;
  virtual std::string GroupText() const = 0;
  virtual bool NoIconsChecked() const = 0;
  // The finished page's choices.
  virtual bool RestartYesChecked() const = 0;
  virtual bool ShowReadmeChecked() const = 0;
  // Sets FinishedLabel to the text and shows the Yes and No radio buttons.
  virtual void OfferRestart(const std::string& finishedText) = 0;
  // Shows the check box that opens the readme.
  virtual void OfferReadme() = 0;
  // Makes the info-after page (or the finished page) current and updates it.
  virtual void GoToLastPages(bool infoAfter) = 0;
};

// How a started program ended: Started false with the Win32 error code when it could not
// be started.
struct TExecuteResult {
  bool Started = false;
  unsigned long ErrorCode = 0;
};

struct TStepForms {
  // Step 1: creates the wizard, owned by the application (not shown yet).
  std::function<TStepWizard*(TMainForm& mainForm)> CreateWizard;
  // Step 2: creates the progress window owned by the application (not shown yet).
  std::function<TSetupChildForm*(TMainForm& mainForm)> CreateInstallForm;
  // Runs the installation in the shown progress window; posts the step message on success,
  // ends the application on failure.
  std::function<void(TSetupChildForm& installForm)> RunInstallSequence;
  // Starts a program (constants expanded) and, when wait is set, waits for its end while
  // calling processMessages.
  std::function<TExecuteResult(const std::string& fileName, const std::string& parameters,
                               const std::string& workingDir, bool wait,
                               const std::function<void()>& processMessages)>
      ExecuteProgram;
};

// The program's one set, filled in before the background window is created.
TStepForms& StepForms();
