/*
 * Runs the program on top of Qt: the constructor prepares the QApplication and registers this
 * object as the forms' host, then Run handles events until Terminate sets a flag. Forms are
 * entered and removed through AddForm, RemoveForm and NoteActivated, and the lists kept from those
 * calls decide which form counts as active and what the destructor frees. Exceptions given to
 * HandleException go to OnException or, without one, to a message box. The time of the last full
 * pass through the events is shared by HandleMessage, ProcessMessages and
 * ProcessMessagesAtCheckPoint, which uses it to choose between a full and a short pass.
 */
#include "forms/app/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "forms/dialogs/browsefolder.h"
#include "forms/dialogs/messagebox.h"
#include "forms/dialogs/messageboxdialog.h"
#include "forms/graphics/fontconfig.h"
#include "forms/graphics/qtext.h"
#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"

namespace forms {

namespace {

// The classic Windows colours for the widgets Qt draws itself.
QPalette ClassicPalette() {
  QPalette p;
  auto set = [&p](QPalette::ColorRole role, TColor c) { p.setColor(role, ToQColor(c)); };
  set(QPalette::Window, clBtnFace);
  set(QPalette::WindowText, clWindowText);
  set(QPalette::Base, clWindow);
  set(QPalette::AlternateBase, clBtnFace);
  set(QPalette::Text, clWindowText);
  set(QPalette::Button, clBtnFace);
  set(QPalette::ButtonText, clBtnText);
  set(QPalette::Light, clBtnHighlight);
  set(QPalette::Midlight, cl3DLight);
  set(QPalette::Mid, clBtnShadow);
  set(QPalette::Dark, clBtnShadow);
  set(QPalette::Shadow, cl3DDkShadow);
  set(QPalette::Highlight, clHighlight);
  set(QPalette::HighlightedText, clHighlightText);
  set(QPalette::ToolTipBase, clInfoBk);
  set(QPalette::ToolTipText, clInfoText);
  // The disabled colours come last because setColor without a group writes every group, the
  // disabled one included, and would overwrite them.
  p.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(clGrayText));
  p.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(clGrayText));
  p.setColor(QPalette::Disabled, QPalette::Base, ToQColor(clBtnFace));
  return p;
}

// Drops the user's input to the windows of disabled forms (TForm::EnableWindow).
class TInputGate : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* target, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
        break;
      default:
        return false;
    }
    // Qt hands input to the window's QWindow object as well; that is no QWidget, so it passes here
    // and is judged when it reaches a widget.
    auto* w = qobject_cast<QWidget*>(target);
    if (!w) return false;
    auto* form = dynamic_cast<TForm*>(w->window());
    // True swallows the event. A window that is no TForm gives a null pointer and keeps its input.
    return form && !form->IsWindowEnabled();
  }
};

// Counts program code handling messages for as long as it lives (ProcessingMessages).
class TProcessingScope {
 public:
  // A count and not a flag, since a handler run by ProcessMessages may call it again, and the end
  // of the inner scope must not hide the outer one.
  explicit TProcessingScope(int& count) : count_(count) { ++count_; }
  ~TProcessingScope() { --count_; }
  TProcessingScope(const TProcessingScope&) = delete;
  TProcessingScope& operator=(const TProcessingScope&) = delete;

 private:
  int& count_;
};

}  // namespace

std::string ExceptionBoxText(const std::string& message) {
  // A text whose last character is a full-width stop, "！" or "？" has its end already; any
  // other text whose last byte sorts after "." gets one.
  static const auto kSentenceEnds = win::Utf8TableToAnsi<3>({"。", "！", "？"});
  std::string text = message;
  if (text.empty()) return text;
  // Cut at the start of the last character, not the last byte, because a full-width mark takes two
  // bytes in code page 936.
  const std::string last = text.substr(win::LastCharStart936(text));
  for (const std::string& end : kSentenceEnds)
    if (last == end) return text;
  // Without the cast, bytes above 0x7F would be negative where char is signed and never get the
  // stop. "Disk full" becomes "Disk full.", while "Done!" stays as it is because "!" (0x21) sorts
  // before "." (0x2E).
  if (static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

TApplication::TApplication(int& argc, char** argv) {
  // When a QApplication exists already, qtApp_ stays null and this object does not delete it.
  // Otherwise the scaling variable has to be set before the construction, during which Qt reads
  // it.
  if (!QApplication::instance()) {
    // Pixel layouts at 96 pixels per inch; "宋体" through the program's font configuration.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    PrepareFontConfiguration();
    qtApp_ = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setPalette(ClassicPalette());
  QApplication::setFont(TFont().ToQFont());
  QApplication::setQuitOnLastWindowClosed(false);
  qApp->installEventFilter(new TInputGate(qApp));
  InstallBrowseFolderDialog();  // the window of the shell's folder browser
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive && OnActivate) CallSafely([&] { OnActivate(this); });
    if (s == Qt::ApplicationInactive && OnDeactivate) CallSafely([&] { OnDeactivate(this); });
  });
  Application = this;
  SetFormHost(this);
}

TApplication::~TApplication() {
  // Owned forms go newest first, so that owned windows go before their owners.
  while (!owned_.empty()) {
    // The entry leaves the list before Free, so the loop ends by itself and a RemoveForm during
    // the freeing finds nothing more to erase in owned_.
    TForm* f = owned_.back();
    owned_.pop_back();
    f->Free();
  }
  // If a later TApplication has taken over the global pointer, it and the form host are left
  // alone.
  if (Application == this) {
    Application = nullptr;
    SetFormHost(nullptr);
  }
}

void TApplication::AddForm(TForm* form, bool owned) {
  // The guarded pointers in forms_ turn null when a form is destroyed, but those in owned_ are
  // raw, so an owned form must go through RemoveForm before it dies in any other way.
  forms_.emplace_back(form);
  if (owned) owned_.push_back(form);
}

void TApplication::RemoveForm(TForm* form) {
  forms_.erase(std::remove_if(forms_.begin(), forms_.end(),
                              [form](const QPointer<TForm>& p) { return !p || p == form; }),
               forms_.end());
  owned_.erase(std::remove(owned_.begin(), owned_.end(), form), owned_.end());
  zOrder_.erase(std::remove_if(zOrder_.begin(), zOrder_.end(),
                               [form](const QPointer<TForm>& p) { return !p || p == form; }),
                zOrder_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

std::vector<TForm*> TApplication::Forms() const {
  return owned_;
}

std::vector<TForm*> TApplication::AllForms() const {
  std::vector<TForm*> all;
  for (const auto& p : forms_)
    if (p) all.push_back(p.data());
  return all;
}

void TApplication::NoteActivated(TForm* form) {
  // Erasing first keeps one entry per form, at its newest position, and clears out entries of
  // destroyed forms.
  zOrder_.erase(std::remove_if(zOrder_.begin(), zOrder_.end(),
                               [form](const QPointer<TForm>& p) { return !p || p == form; }),
                zOrder_.end());
  zOrder_.insert(zOrder_.begin(), QPointer<TForm>(form));
}

TForm* TApplication::ActiveForm() const {
  // The search has three steps: Qt's own modal widget if it is a TForm, then the last activated
  // visible modal form, even a minimised one, then the last activated visible form that is not
  // minimised.
  if (auto* modal = dynamic_cast<TForm*>(QApplication::activeModalWidget()))
    if (modal->isVisible()) return modal;
  for (const auto& p : zOrder_)
    if (p && p->isVisible() && p->Modal()) return p.data();
  for (const auto& p : zOrder_)
    if (p && p->isVisible() && !p->isMinimized()) return p.data();
  return nullptr;
}

int TApplication::Run() {
  running_ = true;
  // Terminate may have been called before Run; then the main form is not shown and the loop is
  // never entered.
  if (mainForm_ && !terminated_) mainForm_->Show();
  while (!terminated_)
    HandleMessage();
  running_ = false;
  return ExitCode;
}

void TApplication::ProcessMessages() {
  TProcessingScope scope(processing_);
  // Stamped before the events are handled, so that a check point reached from one of their
  // handlers does not at once begin another full pass.
  lastHandledInFull_ = std::chrono::steady_clock::now();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ProcessMessagesAtCheckPoint() {
  // With the default of 5 ms, a check point 3 ms after the last stamp only delivers posted events;
  // one at 5 ms makes the full pass, which renews the stamp.
  if (std::chrono::steady_clock::now() - lastHandledInFull_ >= HostMessageInterval) {
    ProcessMessages();
    return;
  }
  TProcessingScope scope(processing_);
  QCoreApplication::sendPostedEvents();
}

void TApplication::HandleMessage() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // Stamped after the call, unlike in ProcessMessages, because the wait for an event can itself
  // last longer than the interval.
  lastHandledInFull_ = std::chrono::steady_clock::now();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wakes a HandleMessage that is waiting for events, so that Run tests the flag now and not only
  // after the next event.
  if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApplication::EndModalWaits() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = dynamic_cast<TMessageBoxDialog*>(widget); box && box->isVisible())
      box->Decline();
  for (TForm* form : AllForms())
    if (form->Modal()) form->SetModalResult(mrCancel);
}

void TApplication::Minimize() {
  if (minimized_) return;
  // With a visible main form only its window state is changed here; minimized_ follows when the
  // form reports through NoteMainFormState. Without one, the change is noted directly.
  if (mainForm_ && mainForm_->isVisible())
    mainForm_->SetWindowState(wsMinimized);
  else
    NoteMainFormState(true);
}

void TApplication::Restore() {
  if (!minimized_) return;
  if (mainForm_ && mainForm_->isMinimized()) {
    // Clearing just this one flag lets a window that was maximised before come back maximised.
    mainForm_->setWindowState(mainForm_->windowState() & ~Qt::WindowMinimized);
    mainForm_->show();
  } else {
    NoteMainFormState(false);
  }
}

void TApplication::NoteMainFormState(bool minimized) {
  // A repeated report of the same state ends here, so each handler runs once per change. The flag
  // is stored before the handlers run, and IsMinimized already gives them the new state.
  if (minimized == minimized_) return;
  minimized_ = minimized;
  CallSafely([&] {
    if (minimized && OnMinimize) OnMinimize(this);
    if (!minimized && OnRestore) OnRestore(this);
  });
}

void TApplication::BringToFront() {
  if (TForm* f = ActiveForm()) f->BringToFront();
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  // Owned by the main form; the box is application-modal, so every other window of the
  // program is out of reach while it is up, and the active window gets the focus back.
  QPointer<QWidget> previous = QApplication::activeWindow();
  int result = MessageBoxA(mainForm_ && mainForm_->isVisible() ? mainForm_ : nullptr, text, caption,
                           flags | MB_TASKMODAL);
  // The guarded pointer is null if that window was destroyed while the box was up.
  if (previous && previous->isVisible()) previous->activateWindow();
  return result;
}

void TApplication::ShowExceptionMessage(const std::string& message) {
  MessageBox(ExceptionBoxText(message), title_, MB_OK | MB_ICONERROR);
}

void TApplication::ShowException(const std::exception& e) {
  ShowExceptionMessage(e.what());
}

void TApplication::HandleException(const std::exception& e) {
  if (IsSilentException(e)) return;
  if (OnException)
    OnException(e);
  else
    ShowException(e);
}

}  // namespace forms
