// The installation lock of a machine: flock on state/install.lock.
#include "platform/machine/installlock.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/host/filesystem.h"
#include "platform/machine/machine.h"

namespace win {

std::string InstallLockPath() {
  return CurrentMachine().StateDir() + "/install.lock";
}

InstallLock::InstallLock() {
  const std::string path = InstallLockPath();
  host::MakeFolders(CurrentMachine().StateDir());
  host::OpenMode mode;
  mode.access = host::Access::kReadWrite;
  mode.create = true;
  mode.permissions = 0644;
  if (int error = file_.Open(path, mode))
    throw std::runtime_error("cannot open " + path + ": " + std::strerror(error));
  const int error = file_.TryLock(true);
  if (error == EWOULDBLOCK) return;
  if (error != 0) throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
  held_ = true;
}

bool InstallationRunning() {
  host::File file;
  if (file.Open(InstallLockPath(), host::OpenMode{}) != 0) return false;
  // A shared lock is refused only while someone holds the exclusive one; it goes at once.
  return file.TryLock(false) == EWOULDBLOCK;
}

}  // namespace win
