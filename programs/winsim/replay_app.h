// The application a replay needs (winsim uninstall, winsim recover): a replay may show a box
// (an error of one record), so it runs inside the form library, offscreen without a display,
// where nobody could answer a box and the default buttons answer it.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/installlock.h"

namespace forms {
class TApplication;
}

// Makes the machine in dir current for a replay: it must be writable, and no setup may work
// on it meanwhile, so its installation lock is taken for as long as the result lives. Throws
// std::runtime_error when the machine cannot be opened, is read-only or is busy.
std::unique_ptr<win::InstallLock> OpenMachineForReplay(const std::string& dir);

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
