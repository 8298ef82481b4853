/*
 * Carries out the commands of a parsed script one at a time from the Qt event loop. Step hands the
 * current command to Try, which says whether it is done, has to be tried again or has failed, and
 * which may leave an action for Step to run after it has moved on. Commands named "answer" go into
 * a queue instead, and AnswerMessageBox takes from it whenever a box comes up. A second, repeating
 * timer watches for a form left waiting after the last command. Both waits share timeout_, and
 * run-time failures end in Fail, which acts only once.
 */
#include "automation/driver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "automation/transcript.h"
#include "forms/app/application.h"
#include "forms/core/control.h"
#include "forms/core/form.h"
#include "forms/core/hooks.h"
#include "forms/dialogs/messagebox.h"
#include "forms/dialogs/messageboxflags.h"
#include "forms/graphics/qtext.h"
#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"

namespace automation {

using forms::Application;
using forms::TControl;
using forms::TForm;

namespace {

// Empty until StartScript fills it, and again after StopScript.
std::unique_ptr<TAutomationDriver>& Current() {
  static std::unique_ptr<TAutomationDriver> driver;
  return driver;
}

constexpr int kPollMs = 10;
// Has to stay well below kBusyGap, or ordinary ticks would look like a busy program.
constexpr int kIdleTickMs = 100;
// A pause between two idle ticks longer than this means the program was busy meanwhile.
constexpr auto kBusyGap = std::chrono::seconds(1);

std::string Utf8(const std::string& ansi) {
  return win::AnsiToUtf8(ansi);
}

// 1500 ms gives "1" and ".500", trimmed to "1.5"; 30000 ms has no remainder and gives "30".
std::string Seconds(std::chrono::milliseconds ms) {
  std::string text = std::to_string(ms.count() / 1000);
  if (ms.count() % 1000) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms.count() % 1000));
    text += fraction;
    // The remainder is not zero here, so the trimming meets another digit before it could reach
    // the point.
    while (text.back() == '0')
      text.pop_back();
  }
  return text;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

std::vector<TForm*> VisibleForms() {
  std::vector<TForm*> out;
  if (!Application) return out;
  for (TForm* f : Application->AllForms())
    if (f->isVisible()) out.push_back(f);
  return out;
}

// The screen as the user sees it: the main form, then every other visible form over it at its
// place, the active one last. Returns whether the PNG file was written.
bool SaveScreenPicture(const std::string& file) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !Application) return false;
  QImage image(screen->geometry().size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  std::vector<TForm*> forms = VisibleForms();
  // Both partitions are stable, so the other forms keep their order. A, B, Main, C with A active
  // becomes Main, A, B, C and then Main, B, C, A. A main form that is itself active ends up last,
  // on top.
  std::stable_partition(forms.begin(), forms.end(),
                        [](TForm* f) { return f == Application->MainForm(); });
  std::stable_partition(forms.begin(), forms.end(),
                        [](TForm* f) { return f != Application->ActiveForm(); });
  QPainter painter(&image);
  // Form positions count from the desktop's origin, the image from the screen's corner: a form at
  // x 2020 on a screen that begins at 1920 is drawn at x 100.
  for (TForm* f : forms)
    f->render(&painter, f->geometry().topLeft() - screen->geometry().topLeft());
  // The painter must let go of the image before it is saved.
  painter.end();
  return image.save(QString::fromStdString(file), "PNG");
}

}  // namespace

TAutomationDriver::TAutomationDriver(std::vector<TScriptCommand> commands)
    : commands_(std::move(commands)), context_(std::make_unique<QObject>()) {
  // The last such command wins. The conversion relies on ParseScript having let only digits
  // through.
  for (const TScriptCommand& c : commands_)
    if (c.Name == "cancel-at-check") cancelAtCheck_ = std::stoll(c.Args[0]);
  forms::AddListener(this);
}

TAutomationDriver::~TAutomationDriver() {
  forms::RemoveListener(this);
}

void TAutomationDriver::Start() {
  Schedule(0);
  idleTimer_ = std::make_unique<QTimer>();
  idleTimer_->setInterval(kIdleTickMs);
  QObject::connect(idleTimer_.get(), &QTimer::timeout, context_.get(), [this] { WatchIdle(); });
  // Set before the timer runs; otherwise the first tick would measure its gap from the clock's
  // epoch.
  idleSince_ = lastTick_ = std::chrono::steady_clock::now();
  idleTimer_->start();
}

// Each tick that finds the program not waiting moves idleSince_ forward, so only an unbroken wait
// adds up to the timeout.
void TAutomationDriver::WatchIdle() {
  const auto now = std::chrono::steady_clock::now();
  // Ticks are due every 100 ms. One that comes 3 seconds after the last means the event loop was
  // held up, and the wait is counted anew.
  const bool gap = now - lastTick_ > kBusyGap;
  lastTick_ = now;
  if (failed_ || !Application || Application->Terminated()) return idleTimer_->stop();
  // Answers at the end of the script wait for nothing; they are queued first so that they do not
  // keep Finished false.
  QueueLeadingAnswers();
  TForm* waiting = Application->ActiveForm();
  // Not waiting for the user: commands are left, program code handles messages (an
  // installation, a started program), nothing is up, or a pause shows the program was busy.
  if (!Finished() || Application->ProcessingMessages() || !waiting || gap) {
    idleSince_ = now;
    return;
  }
  if (now - idleSince_ < timeout_) return;
  idleTimer_->stop();
  const int line = commands_.empty() ? 0 : commands_.back().Line + 1;
  Fail({line, "", {}, "(end of script)"},
       "the script has ended and setup waited " + Seconds(timeout_) +
           " seconds for the user: the form " + waiting->ClassName() + " \"" +
           Utf8(waiting->Caption()) + "\" is waiting");
}

// The timer is bound to context_, which dies with the driver, so a step still pending then never
// runs.
void TAutomationDriver::Schedule(int delayMs) {
  // A fresh single-shot timer per step: a step whose action opens a nested loop (a modal
  // form, a message box, an installation that processes messages) lets the next step run
  // inside that loop.
  QTimer::singleShot(delayMs, context_.get(), [this] { Step(); });
}

// Stops at the first command that is no answer: an answer written after a "wait" can serve a box
// only once that wait is done. Called before a step, on each idle tick and when a box comes up, so
// that a box sees every answer the script has reached.
void TAutomationDriver::QueueLeadingAnswers() {
  while (index_ < commands_.size() && commands_[index_].Name == "answer") {
    const TScriptCommand& c = commands_[index_];
    answers_.push_back(
        {forms::ButtonIdFromName(c.Args[0]), c.Args.size() > 1 ? c.Args[1] : "", c.Line});
    ++index_;
    // The command now in front gets its own full timeout.
    commandStarted_ = false;
  }
}

// The first queued answer that fits is used, and answers that do not fit stay for later boxes.
// With "yes Overwrite" and "ok" queued, a box saying "Disk full" takes "ok" and leaves the other.
// The text may be any part of the caption or the message, and an answer without text fits every
// box.
forms::TBoxAnswer TAutomationDriver::AnswerMessageBox(const forms::TMessageBoxQuery& box) {
  using namespace forms;
  const unsigned flags = box.Flags;
  QueueLeadingAnswers();
  std::string c8 = Utf8(box.Caption), t8 = Utf8(box.Text);
  for (auto it = answers_.begin(); it != answers_.end(); ++it) {
    if (!it->text.empty() && !Contains(c8, it->text) && !Contains(t8, it->text)) continue;
    // Copied first, because erasing the entry ends the iterator. An answer serves one box, even
    // when that box lacks the button.
    QueuedAnswer a = *it;
    answers_.erase(it);
    int ids[3];
    int n = ButtonIds(flags, ids);
    for (int i = 0; i < n; ++i)
      if (ids[i] == a.id) return {a.id, "script"};
    // The queue does not keep the source line, so the command is rebuilt for the error from its
    // button, without the text.
    TScriptCommand source{a.line, "answer", {}, std::string("answer ") + ButtonName(a.id)};
    Fail(source, std::string("the message box \"") + c8 + "\" has no button " + ButtonName(a.id) +
                     " (its buttons: " + ButtonSetName(flags) + ")");
    // The box still needs an answer after the failure.
    return {DefaultButtonId(flags), "default"};
  }
  return {DefaultButtonId(flags), "default"};
}

// Only the maximum is kept: reports of 40, 70 and 20 leave 70, so a gauge that starts over does
// not undo a point already reached.
void TAutomationDriver::ProgressChanged(long long progress) {
  if (progress > progress_) progress_ = progress;
}

void TAutomationDriver::Fail(const TScriptCommand& c, const std::string& message) {
  if (failed_) return;
  // Set before the handler is called, so that nothing it sets off can report a second failure.
  failed_ = true;
  RecordScriptError(c.Line, c.Source, message);
  // A handler replaces the default entirely; the exit code and the end of the application are then
  // its business.
  if (OnFailure) {
    OnFailure(message);
  } else if (Application) {
    Application->ExitCode = 1;
    Application->Terminate();
  }
}

// On failure, why holds the reason found last, and Step puts it into the timeout error.
TControl* TAutomationDriver::FindControl(const std::string& name, bool mustBeEnabled,
                                         std::string& why) const {
  std::vector<TForm*> candidates;
  TForm* active = Application ? Application->ActiveForm() : nullptr;
  if (active) candidates.push_back(active);
  // Without a modal form every visible form is within reach; the active one is asked first.
  if (!active || !active->Modal())
    for (TForm* f : VisibleForms())
      if (f != active && f->IsWindowEnabled()) candidates.push_back(f);
  if (candidates.empty()) {
    why = "no form is visible";
    return nullptr;
  }
  why = "no visible, enabled control named " + name;
  for (TForm* form : candidates) {
    for (TControl* control : form->FindControls(win::Utf8ToAnsi(name))) {
      // The search goes on past an unsuitable control, since the same name may turn up again, in
      // this form or in the next.
      if (!control->Showing()) {
        why = "the control " + name + " is hidden";
        continue;
      }
      if (mustBeEnabled && !control->Enabled()) {
        why = "the control " + name + " is disabled";
        continue;
      }
      return control;
    }
  }
  return nullptr;
}

// Runs again every kPollMs while the answer is NotYet, so a branch must change nothing before it
// returns Done. Commands that act on the program put that into action; "read" reports its text at
// once.
TAutomationDriver::Outcome TAutomationDriver::Try(const TScriptCommand& c,
                                                  std::function<void()>& action, std::string& why) {
  const std::string& name = c.Name;
  if (name == "wait") {
    // The whole caption must match, unlike the text of an answer.
    for (TForm* f : VisibleForms())
      if (Utf8(f->Caption()) == c.Args[0]) return Outcome::Done;
    why = "no visible form has the caption \"" + c.Args[0] + "\"";
    return Outcome::NotYet;
  }
  if (name == "wait-progress") {
    long long want = std::stoll(c.Args[0]);
    // progress_ starts at -1, so even "wait-progress 0" waits for a first report.
    if (progress_ >= want) return Outcome::Done;
    why = "the progress is " + std::to_string(progress_ < 0 ? 0 : progress_) + ", not " + c.Args[0];
    return Outcome::NotYet;
  }
  if (name == "picture") {
    if (VisibleForms().empty()) {
      why = "no form is visible";
      return Outcome::NotYet;
    }
    action = [this, c] {
      if (!SaveScreenPicture(c.Args[0])) Fail(c, "cannot write the picture " + c.Args[0]);
    };
    return Outcome::Done;
  }
  if (name == "cancel-at-check") return Outcome::Done;  // armed from the start
  if (name == "wait-file") {
    // A test acting from outside (inserting a disk, say) tells the script it is done.
    if (host::Exists(c.Args[0])) return Outcome::Done;
    why = "there is no file " + c.Args[0];
    return Outcome::NotYet;
  }
  if (name == "key") {
    TForm* form = Application ? Application->ActiveForm() : nullptr;
    if (!form) {
      why = "no form is active";
      return Outcome::NotYet;
    }
    std::string k = c.Args[0];
    for (char& ch : k)
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // ParseScript admits only these three keys, so what remains is Tab.
    int qtKey = k == "enter" ? Qt::Key_Return : k == "escape" ? Qt::Key_Escape : Qt::Key_Tab;
    QPointer<QWidget> target = form->focusWidget() ? form->focusWidget() : form;
    action = [target, qtKey] {
      if (!target) return;
      QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &press);
      // The press may have closed the form and deleted the widget; the QPointer is null then.
      if (!target) return;
      QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &release);
    };
    return Outcome::Done;
  }
  // The commands on a named control.
  TControl* control = FindControl(c.Args[0], name != "read", why);
  if (!control) return Outcome::NotYet;
  if (name == "read") {
    std::string text;
    // Trying again is not expected to help here, so the script fails without using up the timeout.
    if (!control->AutomationRead(text)) {
      why = "the control " + c.Args[0] + " shows no text to read";
      return Outcome::Failed;
    }
    // The transcript converts event fields from ANSI to UTF-8, so the name goes back to ANSI
    // first.
    forms::ReportEvent("text", {{"control", win::Utf8ToAnsi(c.Args[0])}, {"text", text}});
    return Outcome::Done;
  }
  // Tells the action whether the control's widget still exists, which the plain control pointer
  // cannot.
  QPointer<QWidget> widget = control->Widget();
  std::string arg = c.Args.size() > 1 ? c.Args[1] : "";
  action = [this, c, widget, control, arg] {
    if (!widget) return;
    bool carried = false;
    forms::CallSafely([&] {
      if (c.Name == "click") carried = control->AutomationClick();
      if (c.Name == "set") carried = control->AutomationSetText(win::Utf8ToAnsi(arg));
      if (c.Name == "check") carried = control->AutomationCheck(arg == "on");
      if (c.Name == "select") carried = control->AutomationSelect(win::Utf8ToAnsi(arg));
    });
    // A command the control cannot carry out is a fault of the script, not a silent no-op.
    if (!carried) Fail(c, "the control " + c.Args[0] + " cannot do " + c.Name + " " + arg);
  };
  return Outcome::Done;
}

void TAutomationDriver::Step() {
  // A step that fires in a nested loop while Try is running returns without scheduling another;
  // the outer step does that.
  if (failed_ || stepping_) return;
  if (Application && Application->Terminated()) return;
  QueueLeadingAnswers();
  if (Finished()) return;
  const TScriptCommand c = commands_[index_];
  // The clock starts at the first try and runs on through the repeats.
  if (!commandStarted_) {
    commandStarted_ = true;
    commandStart_ = std::chrono::steady_clock::now();
  }
  std::function<void()> action;
  std::string why;
  stepping_ = true;
  Outcome outcome = Try(c, action, why);
  stepping_ = false;
  if (outcome == Outcome::NotYet) {
    if (std::chrono::steady_clock::now() - commandStart_ >= timeout_) {
      Fail(c, "not carried out within " + Seconds(timeout_) + " seconds: " + why);
      return;
    }
    Schedule(kPollMs);
    return;
  }
  if (outcome == Outcome::Failed) {
    Fail(c, why);
    return;
  }
  // Moving on and scheduling come before the action: a click that opens a modal form returns only
  // when that form closes, and the steps that close it must run inside its loop.
  ++index_;
  commandStarted_ = false;
  Schedule(0);
  if (action) action();
}

TAutomationDriver* Driver() {
  return Current().get();
}

TAutomationDriver* StartScript(const std::string& scriptText) {
  // Parsing comes first, so a faulty script throws while an earlier driver is still in place.
  auto driver = std::make_unique<TAutomationDriver>(ParseScript(scriptText));
  Current() = std::move(driver);
  // Only arms timers, so the caller can still set the timeout before the first step runs.
  Current()->Start();
  return Current().get();
}

void StopScript() {
  Current().reset();
}

// "2.5" gives 2000 plus "500", 2500 ms; ".25" gives 250. Digits after the third are dropped, so
// "0.0005" comes to 0 and is refused.
std::chrono::milliseconds ScriptTimeoutFromText(const char* text) {
  if (!text || !*text) return std::chrono::milliseconds(30000);
  const std::string value = text;
  std::size_t dot = value.find('.');
  const std::string whole = value.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : value.substr(dot + 1);
  // True for an empty string as well, which is why "." needs the check of its own below.
  auto digits = [](const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
  };
  // Stays 0 for malformed text such as "-1" or "1.2.3", so one test refuses both bad and zero
  // values.
  long long ms = 0;
  if (digits(whole) && digits(fraction) && whole.size() <= 6 &&
      !(whole.empty() && fraction.empty())) {
    ms = (whole.empty() ? 0 : std::stoll(whole)) * 1000;
    std::string f = (fraction + "000").substr(0, 3);
    ms += std::stoll(f);
  }
  if (ms <= 0)
    throw EScriptError(
        0, "SETUP_SCRIPT_TIMEOUT wants a positive number of seconds, not '" + value + "'");
  return std::chrono::milliseconds(ms);
}

bool Failed() {
  return Current() && Current()->Failed();
}

}  // namespace automation
