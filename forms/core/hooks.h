// The form library's hooks: layers above it (the automation driver and its transcript)
// follow what the program shows and answer for the user through a listener they register.
// The library and the program report here and know nothing of who listens.
#pragma once

#include <string>
#include <vector>

namespace forms {

class TForm;

// A message box about to be shown; texts in code page 936.
struct TMessageBoxQuery {
  std::string Caption;
  std::string Text;
  unsigned Flags = 0;
};

// How a message box is answered: Id 0 means nobody answered, the user does.
struct TBoxAnswer {
  int Id = 0;
  std::string By;  // who answered: "script" or "default"
};

// A message box once answered.
struct TMessageBoxRecord {
  std::string Kind;  // "mkStop" when the box came through ShowMessageBox, else empty
  std::string Icon;
  std::string Caption;  // code page 936
  std::string Text;     // code page 936
  std::string Buttons;
  std::string Answer;
  std::string By;  // "script", "default" or "user"
};

// One field of a program event: its name and a text in code page 936.
struct TEventField {
  std::string Name;
  std::string Text;
};

class TFormsListener {
 public:
  virtual ~TFormsListener() = default;
  // A message box is about to be shown: an answer with a nonzero Id presses that button at
  // once. The first listener that answers decides; the others are not asked.
  virtual TBoxAnswer AnswerMessageBox(const TMessageBoxQuery&) { return {}; }
  virtual void MessageBoxAnswered(const TMessageBoxRecord&) {}
  // A form was shown (visible) or hidden.
  virtual void FormVisibilityChanged(TForm&, bool /*visible*/) {}
  // An event the program reports: the wizard's "page" (field "page"), the progress window's
  // "status" (field "text"), ...
  virtual void ProgramEvent(const std::string& /*event*/, const std::vector<TEventField>&) {}
  // A progress gauge reached this progress (in its own units).
  virtual void ProgressChanged(long long /*progress*/) {}
};

// Listeners are called in the order they were added; one removed while listeners are being
// called is not called any more.
void AddListener(TFormsListener* listener);
void RemoveListener(TFormsListener* listener);

// What the library and the program report.
TBoxAnswer AskMessageBoxAnswer(const TMessageBoxQuery& query);
void NotifyMessageBoxAnswered(const TMessageBoxRecord& record);
void NotifyFormVisibility(TForm& form, bool visible);
void ReportEvent(const std::string& event, const std::vector<TEventField>& fields);
void ReportProgress(long long progress);

}  // namespace forms
