// Stop signals caught into a pipe: the process goes on, the signal waits to be taken; an
// ignored signal stays ignored; the old dispositions come back.
#include "platform/host/signals.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The three signals with one disposition for the test (the test runner may have started the
// test with some of them ignored), the old ones back afterwards.
class Dispositions {
 public:
  explicit Dispositions(void (*handler)(int)) {
    struct sigaction set {};
    set.sa_handler = handler;
    for (int i = 0; i < 3; ++i)
      ::sigaction(kStopSignals[i], &set, &saved_[i]);
  }
  ~Dispositions() {
    for (int i = 0; i < 3; ++i)
      ::sigaction(kStopSignals[i], &saved_[i], nullptr);
  }

 private:
  struct sigaction saved_[3];
};

void (*HandlerOf(int signal))(int) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST(StopSignals, EachCaughtSignalWaitsInThePipeInOrder) {
  Dispositions defaults(SIG_DFL);
  {
    host::StopSignals signals;
    EXPECT_FALSE(Readable(signals.ReadFd()));
    for (int signal : kStopSignals)
      ::raise(signal);
    EXPECT_TRUE(Readable(signals.ReadFd()));
    EXPECT_EQ(signals.Take(), SIGINT);
    EXPECT_EQ(signals.Take(), SIGTERM);
    EXPECT_EQ(signals.Take(), SIGHUP);
    EXPECT_EQ(signals.Take(), 0);
    EXPECT_STREQ(host::StopSignals::Name(SIGTERM), "SIGTERM");
  }
  for (int signal : kStopSignals)
    EXPECT_EQ(HandlerOf(signal), SIG_DFL) << signal;
}

TEST(StopSignals, AnIgnoredSignalStaysIgnored) {
  Dispositions ignored(SIG_IGN);  // as nohup, or a script's background job, starts a program
  {
    host::StopSignals signals;
    for (int signal : kStopSignals)
      ::raise(signal);
    EXPECT_EQ(signals.Take(), 0);
  }
  for (int signal : kStopSignals)
    EXPECT_EQ(HandlerOf(signal), SIG_IGN) << signal;
}

}  // namespace
