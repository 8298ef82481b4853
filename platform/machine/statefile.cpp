// The state folder's lock, the atomic rewrite of its files and its event logs.
#include "platform/machine/statefile.h"

#include <cerrno>

#include "platform/host/filesystem.h"
#include "platform/machine/machine.h"

namespace win {

StateLock::StateLock() {
  const std::string dir = CurrentMachine().StateDir();
  host::MakeFolders(dir);
  host::OpenMode mode;
  mode.folder = true;
  if (folder_.Open(dir, mode) == 0 && folder_.LockExclusive() != 0) folder_.Close();
}

StateLock::~StateLock() = default;  // closing the folder releases the lock

bool RewriteStateFile(const std::string& path, const std::string& text) {
  if (text.empty()) {
    const int error = host::RemoveFile(path);
    return error == 0 || error == ENOENT;
  }
  const std::string temporary = path + ".new";  // under the lock: one writer at a time
  if (host::WriteFile(temporary, text) == 0 && host::Rename(temporary, path) == 0) return true;
  host::RemoveFile(temporary);
  return false;
}

bool AppendEventLog(const std::string& name, const std::string& line) {
  const std::string dir = CurrentMachine().StateDir();
  const int error = host::MakeFolder(dir, 0755);
  if (error != 0 && error != EEXIST) return false;
  return host::AppendFile(dir + "/" + name, line + "\n", 0644) == 0;
}

}  // namespace win
