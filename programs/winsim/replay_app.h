// The application a replay needs (winsim uninstall, winsim recover): a replay may show a box
// (an error of one record), so it runs inside the form library, offscreen without a display,
// where nobody could answer a box and the default buttons answer it.
#pragma once

#include <memory>
#include <string>

namespace forms {
class TApplication;
}

class TReplayApplication {
 public:
  // command names the command in the notice printed when the boxes answer themselves.
  explicit TReplayApplication(const std::string& command);
  ~TReplayApplication();
  TReplayApplication(const TReplayApplication&) = delete;
  TReplayApplication& operator=(const TReplayApplication&) = delete;

 private:
  int argc_ = 1;
  char name_[7] = "winsim";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<forms::TApplication> application_;
};
