// What forms and controls ask of the application that runs them: the forms that exist, the
// main form, the end of the message loop and the exceptions that escape event handlers.
// TApplication is the host; through this interface forms need not know the application.
#pragma once

#include <exception>
#include <vector>

namespace forms {

class TApplication;
class TForm;

class TFormHost {
 public:
  // Every form that exists, oldest first.
  virtual std::vector<TForm*> AllForms() const = 0;
  virtual TForm* MainForm() const = 0;
  virtual bool Terminated() const = 0;
  virtual void Terminate() = 0;
  // The bookkeeping of forms: made (owned by the application or not), freed, activated, and
  // the main form minimised or restored.
  virtual void AddForm(TForm* form, bool owned) = 0;
  virtual void RemoveForm(TForm* form) = 0;
  virtual void NoteActivated(TForm* form) = 0;
  virtual void NoteMainFormState(bool minimized) = 0;
  // Shows an exception caught in an event handler (silent ones are dropped).
  virtual void HandleException(const std::exception& e) = 0;

 protected:
  ~TFormHost() = default;
};

// The program's application object and the host of its forms: null before the application
// exists and after it is gone. TApplication sets both.
extern TApplication* Application;
TFormHost* FormHost();
void SetFormHost(TFormHost* host);

}  // namespace forms
