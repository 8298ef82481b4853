/*
 * Sends fixed-size status messages over a descriptor and finds the helper program that sits next
 * to the running executable.
 */
#include "platform/host/runner.h"

#include <unistd.h>

#include <cerrno>

#include "platform/host/filesystem.h"

namespace host {

bool WriteRunnerMessage(int fd, RunnerReport report, std::uint32_t value) {
  const std::uint32_t words[2] = {static_cast<std::uint32_t>(report), value};
  ssize_t n = 0;
  do {
    n = ::write(fd, words, sizeof words);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof words);
}

std::string RunnerPath() {
  std::string self;
  if (ReadLink("/proc/self/exe", self) != 0 || self.empty()) return "";
  // The + 1 keeps the slash, so "/opt/a/prog" gives "/opt/a/" before the name is appended.
  const std::string runner = self.substr(0, self.rfind('/') + 1) + kRunnerName;
  return IsExecutable(runner) ? runner : "";
}

}  // namespace host
