// The state folder's lock and the atomic rewrite of its files.
#include "platform/statefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/machine.h"

namespace win {

StateLock::StateLock() {
  const std::string dir = CurrentMachine().StateDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int result = 0;
  while (fd_ >= 0 && (result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (fd_ >= 0 && result != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

StateLock::~StateLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool RewriteStateFile(const std::string& path, const std::string& text) {
  if (text.empty()) return std::remove(path.c_str()) == 0 || errno == ENOENT;
  const std::string temporary = path + ".new";  // under the lock: one writer at a time
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  }
  std::remove(temporary.c_str());
  return false;
}

}  // namespace win
