// The state folder's lock, the atomic rewrite of its files and its event logs.
#include "platform/machine/statefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/machine/machine.h"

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

bool AppendEventLog(const std::string& name, const std::string& line) {
  const std::string dir = CurrentMachine().StateDir();
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  const int fd =
      ::open((dir + "/" + name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const ssize_t written = ::write(fd, text.data(), text.size());
  const bool closed = ::close(fd) == 0;
  return written == static_cast<ssize_t>(text.size()) && closed;
}

}  // namespace win
