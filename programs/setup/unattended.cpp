/*
 * Stands in for the user during a setup run by listening to the events of the forms. Each "page"
 * event leads to a click on Next, message boxes are answered on the spot, and a disk prompt is
 * cancelled. The reason for a failure is kept in problem_; once it is set, no further page is
 * clicked. Clicks on pages and prompts run later from the event loop, as timers bound to context_,
 * so they are dropped when the run is destroyed.
 */
#include "programs/setup/unattended.h"

#include <unistd.h>

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "forms/app/application.h"
#include "forms/dialogs/messageboxflags.h"
#include "install/installform.h"
#include "install/newdiskform.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/paths.h"
#include "programs/setup/texts.h"
#include "ui/wizard.h"

namespace {

constexpr int kBarWidth = 30;
// How long after a click the wizard may still show the same page: then Next led nowhere (a
// check refused the defaults) and nobody is there to change them.
constexpr int kStuckMs = 2000;

std::string OneLine(const std::string& ansi) {
  std::string text = win::AnsiToUtf8(ansi);
  // Pairs go first so that a line break becomes one space: "a\r\nb" gives "a b", where replacing
  // single characters alone would leave two. Each pass removes a pair, so the loop ends.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
    text.replace(at, 2, " ");
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// Null until the application exists and a wizard is among its forms, so callers must check.
TWizardForm* FindWizard() {
  if (!forms::Application) return nullptr;
  for (forms::TForm* form : forms::Application->AllForms())
    if (auto* wizard = dynamic_cast<TWizardForm*>(form)) return wizard;
  return nullptr;
}

}  // namespace

TUnattendedRun::TUnattendedRun(bool acceptLicense, bool restart)
    : acceptLicense_(acceptLicense),
      restart_(restart),
      terminal_(isatty(STDERR_FILENO) == 1),
      context_(std::make_unique<QObject>()) {
  forms::AddListener(this);
}

TUnattendedRun::~TUnattendedRun() {
  // Runs before the members are destroyed, so no event reaches a half-destroyed listener.
  forms::RemoveListener(this);
}

forms::TBoxAnswer TUnattendedRun::AnswerMessageBox(const forms::TMessageBoxQuery& box) {
  // The low four bits of the flags hold the button set; icon and default button lie above them.
  // leaving_ is good for one Yes/No box and is cleared, so later questions get their default
  // button again.
  if (leaving_ && (box.Flags & 0xF) == forms::MB_YESNO) {
    leaving_ = false;
    return {forms::IDYES, "default"};
  }
  return {forms::DefaultButtonId(box.Flags), "default"};
}

void TUnattendedRun::MessageBoxAnswered(const forms::TMessageBoxRecord& record) {
  EndProgressLine();
  const std::string text = OneLine(record.Text);
  std::fprintf(stderr, "[%s] %s -> %s\n", OneLine(record.Caption).c_str(), text.c_str(),
               record.Answer.c_str());
  lastBox_ = text;
  // The first error is the reason; "setup did not complete" after it says nothing new.
  if (record.Icon == "stop" && problem_.empty()) problem_ = text;
}

void TUnattendedRun::FormVisibilityChanged(forms::TForm& form, bool visible) {
  auto* disk = dynamic_cast<TNewDiskForm*>(&form);
  if (!visible || !disk) return;
  const std::string dir = disk->PathEdit->Text();
  std::string problem = "the disk with " + win::AnsiToUtf8(disk->SliceFileName) +
                        " is needed; it was looked for in " + win::AnsiToUtf8(dir);
  const std::string host = win::ResolvePath(dir);
  if (!host.empty()) problem += " (" + host + ")";
  // The click waits until the form has finished showing, and the dialog may be gone by then. The
  // QPointer turns null in that case, which keeps the raw cancel pointer from being used.
  QPointer<QWidget> widget = disk->CancelButton->Widget();
  forms::TButton* cancel = disk->CancelButton;
  QTimer::singleShot(0, context_.get(), [this, problem, widget, cancel] {
    // An earlier reason, such as an error box, is kept.
    if (problem_.empty()) problem_ = problem;
    leaving_ = true;  // Cancel asks whether to leave setup
    if (widget) cancel->AutomationClick();
  });
}

void TUnattendedRun::ProgramEvent(const std::string& event,
                                  const std::vector<forms::TEventField>& fields) {
  if (event == "status" && !fields.empty()) {
    EndProgressLine();
    std::fprintf(stderr, "%s\n", OneLine(fields[0].Text).c_str());
  } else if (event == "page" && !fields.empty()) {
    // The page acts once the wizard has finished showing it.
    const std::string page = fields[0].Text;
    // The page name is captured by value because fields need not outlive this call.
    QTimer::singleShot(0, context_.get(), [this, page] { ActOnPage(page); });
  }
}

void TUnattendedRun::ProgressChanged(long long) {
  // A maximum of zero would make the division below fail.
  if (!InstallForm || InstallForm->ProgressMax() <= 0) return;
  const int percent = static_cast<int>(InstallForm->Progress() * 100 / InstallForm->ProgressMax());
  if (terminal_) {
    if (percent == shownPercent_) return;
    // 47 percent gives 47 * 30 / 100 = 14 filled cells and 16 dots, so the bar keeps its width.
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, '.').c_str(), percent);
    std::fflush(stderr);
    progressLineOpen_ = true;
  } else {
    // Plain lines for a log: one every tenth.
    if (percent / 10 == shownPercent_ / 10 && shownPercent_ >= 0) return;
    // Going from 19 to 23 percent prints "progress 20%", and 24 then prints nothing. shownPercent_
    // starts at -1, and -1 / 10 is 0, so the test for >= 0 is what lets the first tenth be
    // printed.
    std::fprintf(stderr, "progress %d%%\n", percent / 10 * 10);
  }
  shownPercent_ = percent;
}

void TUnattendedRun::EndProgressLine() {
  if (!progressLineOpen_) return;
  std::fputc('\n', stderr);
  progressLineOpen_ = false;
}

void TUnattendedRun::ActOnPage(const std::string& page) {
  TWizardForm* wizard = FindWizard();
  if (!wizard || !problem_.empty()) return;
  if (page == "pgLicense" && !acceptLicense_)
    return Refuse(
        "the license was not accepted: an unattended setup accepts it only with "
        "--accept-license");
  if (page == "pgFinished") {
    if (wizard->ShowReadmeCheck->Visible()) wizard->ShowReadmeCheck->AutomationCheck(false);
    if (wizard->YesRadio->Visible())
      (restart_ ? wizard->YesRadio : wizard->NoRadio)->AutomationCheck(true);
  }
  const TWizardPage before = wizard->CurrentPage;
  // Cleared before the click, so any text found later comes from a box shown since then.
  lastBox_.clear();
  wizard->NextButton->AutomationClick();
  QPointer<QWidget> widget = wizard->Widget();
  QTimer::singleShot(kStuckMs, context_.get(), [this, widget, wizard, before, page] {
    // The widget is tested first, since wizard may dangle once it is null. An open install form, a
    // hidden wizard or another page means that Next worked.
    if (!widget || InstallForm || !wizard->Visible() || wizard->CurrentPage != before) return;
    Refuse("the wizard stays on the page " + page + " with its defaults" +
           (lastBox_.empty() ? std::string() : ": " + lastBox_));
  });
}

void TUnattendedRun::Refuse(const std::string& problem) {
  problem_ = problem;
  if (InstallForm) {
    // The application is not terminated in this case, so the installation can undo its work.
    InstallForm->CancelRequested = true;  // the installation rolls back at its next check
    return;
  }
  if (forms::Application) {
    forms::Application->ExitCode = 1;
    forms::Application->Terminate();
  }
}

void TUnattendedRun::PrintOutcome(const std::string& reason) {
  EndProgressLine();
  std::string line;
  if (reason == "completed")
    line = kTextCompleted;
  else if (reason == "restart-required")
    line = kTextRestartRequired;
  else if (reason == "cancelled")
    line = kTextCancelled;
  else
    line = problem_.empty() ? "setup ended without a completed installation" : problem_;
  std::fprintf(stderr, "%s\n", line.c_str());
}
