// The automation driver: runs the commands of a SETUP_SCRIPT inside the event loop (so it
// also acts while the installation processes messages), answers message boxes from the
// script or with their default buttons, and fails a command that cannot be carried out
// within the timeout with an error in the transcript, as it fails a run whose script has
// ended while a form waits for the user.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/script.h"
#include "forms/core/hooks.h"

class QObject;
class QTimer;

namespace forms {
class TControl;
}

namespace automation {

// While it lives, the driver listens to the form library: it answers message boxes and
// hears the progress gauge.
class TAutomationDriver : public forms::TFormsListener {
 public:
  explicit TAutomationDriver(std::vector<TScriptCommand> commands);
  ~TAutomationDriver() override;
  TAutomationDriver(const TAutomationDriver&) = delete;
  TAutomationDriver& operator=(const TAutomationDriver&) = delete;

  // Begins stepping through the commands from the event loop.
  void Start();
  bool Finished() const { return index_ >= commands_.size(); }
  bool Failed() const { return failed_; }
  // How long a command may wait, and how long setup may wait for the user once the script
  // has ended.
  void SetCommandTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  // The answer for a message box about to be shown: a queued answer, else its default button.
  forms::TBoxAnswer AnswerMessageBox(const forms::TMessageBoxQuery& box) override;
  // The highest progress a gauge has reported.
  void ProgressChanged(long long progress) override;
  // The check point (counted from 1) at which the script's cancel-at-check confirms the
  // cancel, or 0. It holds from the start of the run, wherever the command stands, so
  // that the point does not depend on when the script reaches it.
  long long CancelAtCheck() const { return cancelAtCheck_; }

  // Called once when a command fails; the default ends the application with exit code 1.
  std::function<void(const std::string& message)> OnFailure;

 private:
  enum class Outcome { Done, NotYet, Failed };
  struct QueuedAnswer {
    int id;
    std::string text;
    int line;
  };

  void Schedule(int delayMs);
  void Step();
  // Ticks while the script has ended: fails once setup has waited for the user (a form is
  // up and no program code runs) for the whole timeout.
  void WatchIdle();
  Outcome Try(const TScriptCommand& c, std::function<void()>& action, std::string& why);
  void QueueLeadingAnswers();
  void Fail(const TScriptCommand& c, const std::string& message);
  // A showing control of that name; a disabled one only when mustBeEnabled is false.
  forms::TControl* FindControl(const std::string& name, bool mustBeEnabled, std::string& why) const;

  std::vector<TScriptCommand> commands_;
  size_t index_ = 0;
  std::vector<QueuedAnswer> answers_;
  std::unique_ptr<QObject> context_;
  std::chrono::steady_clock::time_point commandStart_;
  bool commandStarted_ = false;
  bool failed_ = false;
  bool stepping_ = false;
  long long progress_ = -1;
  long long cancelAtCheck_ = 0;
  std::chrono::milliseconds timeout_{30000};
  std::unique_ptr<QTimer> idleTimer_;
  std::chrono::steady_clock::time_point idleSince_, lastTick_;
};

// The command timeout of SETUP_SCRIPT_TIMEOUT: seconds, a positive decimal number (30 when
// the variable is unset or empty). Throws EScriptError for any other value.
std::chrono::milliseconds ScriptTimeoutFromText(const char* text);

// The driver of this run, or nullptr when no script is given.
TAutomationDriver* Driver();
// Makes and starts the driver for a script text (replacing an earlier one). Throws
// EScriptError for a faulty script.
TAutomationDriver* StartScript(const std::string& scriptText);
// Ends the driver: message boxes wait for the user again.
void StopScript();
// Whether a command of the script failed.
bool Failed();

}  // namespace automation
