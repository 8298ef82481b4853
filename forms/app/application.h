// TApplication: the program's application object. It prepares Qt (font configuration,
// classic style and colours, the folder browser's window), owns the forms, runs the message
// loop, shows the standard error box and reports the minimise, restore and activation of
// the program. It is the host of the forms (formhost.h).
#pragma once

#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/core/form.h"
#include "forms/core/formhost.h"
#include "forms/core/safecall.h"
#include "forms/core/types.h"

class QApplication;

namespace forms {

class TApplication : public TObject, public TFormHost {
 public:
  // Creates the Qt application unless one exists already; sets `Application`.
  TApplication(int& argc, char** argv);
  ~TApplication() override;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  std::string Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Constructs a form owned by the application and runs its OnCreate; the first form made
  // this way becomes MainForm.
  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    T* form = new T(this, std::forward<Args>(args)...);
    if (!mainForm_) mainForm_ = form;
    form->AfterConstruction();
    return form;
  }
  TForm* MainForm() const override { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }

  // The forms the application owns, oldest first, and every form that exists.
  std::vector<TForm*> Forms() const;
  std::vector<TForm*> AllForms() const override;
  // The form the user works in: the modal form if one is up, else the last activated one.
  TForm* ActiveForm() const;

  // Shows the main form and runs the message loop until Terminate; returns ExitCode.
  int Run();
  // Handles every pending message (painting, timers, posted messages, input).
  void ProcessMessages();
  // For check points that come many times a millisecond: handles the posted messages (queued
  // calls, repaint requests) every time, and everything else (input, timers, the window
  // system) as ProcessMessages does, but only once HostMessageInterval has passed since
  // messages were last handled in full. Asking the host whether input is waiting costs about
  // as much as handling it; this way a click is still handled within the interval.
  void ProcessMessagesAtCheckPoint();
  std::chrono::steady_clock::duration HostMessageInterval = std::chrono::milliseconds(5);
  // True while program code handles messages in ProcessMessages (it is busy, not waiting
  // for the user).
  bool ProcessingMessages() const { return processing_ > 0; }
  // Waits for at least one message and handles what has arrived.
  void HandleMessage();
  void Terminate() override;
  // Takes back a Terminate that did not end the process, so that Run and modal forms wait
  // again: for a host that runs parts of a program one after another in one process (the
  // tests do; setup itself ends after Terminate).
  void CancelTerminate() { terminated_ = false; }
  // Ends every wait for the user: each message box takes its declining answer
  // (TMessageBoxDialog::Decline) and each modal form the modal result cancel.
  void EndModalWaits();
  bool Terminated() const override { return terminated_; }
  int ExitCode = 0;

  void Minimize();
  void Restore();
  bool IsMinimized() const { return minimized_; }
  void BringToFront();

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  // Replaces the standard error box for exceptions that reach the message loop.
  std::function<void(const std::exception&)> OnException;

  // A message box owned by the main form (MessageBoxA's flags and results).
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
  // The standard error box: the message with "." added when its last byte sorts after ".",
  // the application title as caption, the error icon and an OK button.
  void ShowException(const std::exception& e);
  void ShowExceptionMessage(const std::string& message);
  // Shows an exception caught in an event handler (silent exceptions are dropped).
  void HandleException(const std::exception& e) override;

  // The form library's bookkeeping (called by TForm).
  void AddForm(TForm* form, bool owned) override;
  void RemoveForm(TForm* form) override;
  void NoteActivated(TForm* form) override;
  void NoteMainFormState(bool minimized) override;

 private:
  std::unique_ptr<QApplication> qtApp_;
  std::string title_;
  TForm* mainForm_ = nullptr;
  std::vector<QPointer<TForm>> forms_;  // every form, oldest first
  std::vector<TForm*> owned_;
  std::vector<QPointer<TForm>> zOrder_;  // last activated first
  bool terminated_ = false;
  bool minimized_ = false;
  bool running_ = false;
  int processing_ = 0;
  std::chrono::steady_clock::time_point lastHandledInFull_{};
};

// The text of the standard error box: "." added when the last byte sorts after ".", except
// after a full-width "。", "！" or "？".
std::string ExceptionBoxText(const std::string& message);

}  // namespace forms
