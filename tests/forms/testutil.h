// Helpers of the form library's tests: acting on a modal message box as a user would, and
// reading the transcript.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "forms/messagebox.h"
#include "forms/messageboxdialog.h"
#include "forms/transcript.h"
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

// A transcript in a temporary file for the life of the object.
class TTempTranscript {
 public:
  TTempTranscript() {
    char name[] = "/tmp/anzhuang-transcript-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    forms::OpenTranscript(path_);
  }
  ~TTempTranscript() {
    forms::OpenTranscript("");
    std::remove(path_.c_str());
  }
  std::vector<nlohmann::json> Lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line))
      out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::vector<nlohmann::json> Events(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& j : Lines())
      if (j["event"] == kind) out.push_back(j);
    return out;
  }
  // The lines as written (the field order shows).
  std::vector<std::string> RawLines() const {
    std::vector<std::string> out;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line))
      out.push_back(line);
    return out;
  }
  std::string RawText() const {
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace formstest
