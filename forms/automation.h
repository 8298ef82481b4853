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

#include "forms/script.h"

class QObject;
class QTimer;

namespace forms {

class TControl;
class TForm;

// How a message box is answered: Id 0 means no script, the user answers.
struct TBoxAnswer {
  int Id = 0;
  std::string By;  // "script" or "default"
};

class TAutomationDriver {
 public:
  explicit TAutomationDriver(std::vector<TScriptCommand> commands);
  ~TAutomationDriver();
  TAutomationDriver(const TAutomationDriver&) = delete;
  TAutomationDriver& operator=(const TAutomationDriver&) = delete;

  // Begins stepping through the commands from the event loop.
  void Start();
  bool Finished() const { return index_ >= commands_.size(); }
  bool Failed() const { return failed_; }
  // How long a command may wait, and how long setup may wait for the user once the script
  // has ended.
  void SetCommandTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  // The answer for a message box about to be shown.
  TBoxAnswer AnswerFor(const std::string& caption, const std::string& text, unsigned flags);
  // The progress gauge reports its progress here.
  void NoteProgress(long long progress);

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
  TControl* FindControl(const std::string& name, std::string& why) const;

  std::vector<TScriptCommand> commands_;
  size_t index_ = 0;
  std::vector<QueuedAnswer> answers_;
  std::unique_ptr<QObject> context_;
  std::chrono::steady_clock::time_point commandStart_;
  bool commandStarted_ = false;
  bool failed_ = false;
  bool stepping_ = false;
  long long progress_ = -1;
  std::chrono::milliseconds timeout_{30000};
  std::unique_ptr<QTimer> idleTimer_;
  std::chrono::steady_clock::time_point idleSince_, lastTick_;
};

// The command timeout of SETUP_SCRIPT_TIMEOUT: seconds, a positive decimal number (30 when
// the variable is unset or empty). Throws EScriptError for any other value.
std::chrono::milliseconds ScriptTimeoutFromText(const char* text);

// The driver of this run, or nullptr when no script is given.
TAutomationDriver* Automation();
// Makes and starts the driver for a script text (replacing an earlier one); nullptr text
// ends automation. Throws EScriptError for a faulty script.
TAutomationDriver* StartAutomation(const std::string& scriptText);
void StopAutomation();
// Opens SETUP_TRANSCRIPT and starts SETUP_SCRIPT when they are set. Returns whether a script
// runs. Throws EScriptError or std::runtime_error for a script or transcript that cannot be
// read or created (a misuse before start-up).
bool StartAutomationFromEnvironment();
bool AutomationFailed();

// The hooks the rest of the program calls.
TBoxAnswer AutomationAnswerFor(const std::string& caption, const std::string& text, unsigned flags);
void AutomationNoteProgress(long long progress);

}  // namespace forms
