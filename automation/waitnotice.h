// The one-line notice on standard error when a message box waits offscreen: without a script
// every box waits for the user, and on the offscreen platform no one can see it.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "forms/core/hooks.h"

class QTimer;

namespace automation {

// While it lives, listens to the form library; when a message box is still unanswered after
// the delay, writes the notice for the program that waits (its name, such as "setup" or
// "winsim") to out, once for the life of the object.
class TOffscreenWaitNotice : public forms::TFormsListener {
 public:
  TOffscreenWaitNotice(std::chrono::milliseconds delay, std::FILE* out, std::string program);
  ~TOffscreenWaitNotice() override;
  TOffscreenWaitNotice(const TOffscreenWaitNotice&) = delete;
  TOffscreenWaitNotice& operator=(const TOffscreenWaitNotice&) = delete;

  forms::TBoxAnswer AnswerMessageBox(const forms::TMessageBoxQuery& box) override;
  void MessageBoxAnswered(const forms::TMessageBoxRecord&) override;
  bool Given() const { return given_; }

 private:
  void Give();

  std::chrono::milliseconds delay_;
  std::FILE* out_;
  std::string program_;
  std::unique_ptr<QTimer> timer_;
  std::string caption_;  // code page 936
  bool given_ = false;
};

// The notice's text of a program for a box of that caption (UTF-8 caption), without the
// line end.
std::string OffscreenWaitText(const std::string& program, const std::string& captionUtf8);

// Starts the notice for this run when no script is given and the platform is offscreen; it
// names the application (QCoreApplication::applicationName, the program's file name).
void StartOffscreenWaitNotice();

}  // namespace automation
