// One installation at a time on a machine: the installation lock (an exclusive lock on
// state/install.lock, held by setup, winsim uninstall and winsim recover for their whole run
// and dropped by the kernel when the holder ends, also when it is killed).
#pragma once

#include <string>

#include "platform/host/file.h"

namespace win {

// state/install.lock of the current machine.
std::string InstallLockPath();

class InstallLock {
 public:
  // Tries to take the lock of the current machine without waiting. Raises
  // std::runtime_error when the lock file cannot be made or opened.
  InstallLock();
  // Whether this process holds the lock now (false: another one runs).
  bool Held() const { return held_; }

 private:
  host::File file_;
  bool held_ = false;
};

// True when some process holds the current machine's installation lock now. Changes
// nothing; a machine that never had the lock file has no running installation.
bool InstallationRunning();

}  // namespace win
