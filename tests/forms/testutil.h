// Helpers of the form library's tests: acting on a modal message box as a user would, and
// hearing what the library reports through its hooks.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation/transcript.h"
#include "forms/core/form.h"
#include "forms/core/hooks.h"
#include "forms/dialogs/messagebox.h"
#include "forms/dialogs/messageboxdialog.h"
#include "testsupport/golden.h"

namespace formstest {

// Once the next message box is up: runs `inspect` (if any) while it is up, then presses the
// button with the given result.
inline void PressWhenBoxShows(int id, std::function<void(forms::TMessageBoxDialog*)> inspect = {}) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [timer, id, inspect] {
    auto* box = dynamic_cast<forms::TMessageBoxDialog*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    if (inspect) inspect(box);
    if (QPushButton* b = box->Button(id)) b->click();
  });
  timer->start();
}

// Handles events until the condition holds, at most `rounds` rounds of 1 ms waits.
inline bool ProcessUntil(const std::function<bool()>& done, int rounds = 5000) {
  for (int i = 0; i < rounds && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!done()) QThread::msleep(1);
  }
  return done();
}

// Hears the form library's hooks for the life of the object and keeps what it heard.
class TRecordingListener : public forms::TFormsListener {
 public:
  TRecordingListener() { forms::AddListener(this); }
  ~TRecordingListener() override { forms::RemoveListener(this); }
  TRecordingListener(const TRecordingListener&) = delete;
  TRecordingListener& operator=(const TRecordingListener&) = delete;

  struct TFormEvent {
    std::string FormClass;
    std::string Caption;  // code page 936
    bool Visible;
  };
  std::vector<forms::TMessageBoxRecord> Boxes;
  std::vector<TFormEvent> Forms;
  std::vector<std::pair<std::string, std::vector<forms::TEventField>>> Events;
  std::vector<long long> Progress;

  void MessageBoxAnswered(const forms::TMessageBoxRecord& r) override { Boxes.push_back(r); }
  void FormVisibilityChanged(forms::TForm& form, bool visible) override {
    Forms.push_back({form.ClassName(), form.Caption(), visible});
  }
  void ProgramEvent(const std::string& event,
                    const std::vector<forms::TEventField>& fields) override {
    Events.emplace_back(event, fields);
  }
  void ProgressChanged(long long progress) override { Progress.push_back(progress); }
};

}  // namespace formstest
