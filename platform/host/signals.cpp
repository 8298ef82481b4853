// Stop signals through a self-pipe: the handler does nothing but a write.
#include "platform/host/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace host {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
int pipeFds[2] = {-1, -1};
struct sigaction previous[3];

void OnSignal(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe drops the signal: enough of them wait already.
  [[maybe_unused]] ssize_t written = ::write(pipeFds[1], &number, 1);
  errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
  if (pipeFds[0] >= 0) throw std::logic_error("stop signals are caught already");
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("cannot make the signal pipe");
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    ::sigaction(kSignals[i], nullptr, &previous[i]);
    // An ignored signal stays ignored (nohup, a background job of a script), as the
    // program that started this one asked.
    if (previous[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i)
    ::sigaction(kSignals[i], &previous[i], nullptr);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
}

int StopSignals::ReadFd() const {
  return pipeFds[0];
}

int StopSignals::Take() {
  unsigned char number = 0;
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], &number, 1);
    if (got == 1) return number;
    if (got < 0 && errno == EINTR) continue;
    return 0;
  }
}

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIG?";
  }
}

}  // namespace host
