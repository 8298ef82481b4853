// Host child processes as host/ starts them: a start that fails reports where and why, the
// program gets the status pipe and no other descriptor, one that runs is collected with its
// exit status or its signal; argv[0] made absolute.
#include "platform/host/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>

#include <string>

#include "platform/host/environment.h"
#include "platform/host/filesystem.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempFolder;

// Starts argv as a runner would be started; the first message, or false at the pipe's end.
bool StartAndRead(const std::vector<std::string>& argv, host::RunnerStart& started,
                  host::RunnerMessage& message, std::uint32_t prepareResult = 0) {
  EXPECT_EQ(host::StartRunner([&] { return prepareResult; }, argv, {}, started), 0);
  return started.status && started.status->Read(message);
}

TEST(HostProcess, AStartThatFailsSaysWhereAndWhy) {
  const struct {
    std::uint32_t prepareResult;
    const char* program;
    host::RunnerReport report;
    std::uint32_t value;
  } cases[] = {
      {42, "/bin/true", host::RunnerReport::kPrepareFailed, 42},
      {0, "/nonexistent/launcher", host::RunnerReport::kLaunchFailed, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    host::RunnerStart started;
    host::RunnerMessage message;
    ASSERT_TRUE(StartAndRead({c.program}, started, message, c.prepareResult));
    EXPECT_EQ(message.report, c.report);
    EXPECT_EQ(message.value, c.value);
    host::Child child(started.pid);
    EXPECT_TRUE(child.Ended(true));
    EXPECT_EQ(child.ExitStatus(), 127);
  }
}

TEST(HostProcess, TheProgramGetsTheStatusPipeAndNoOtherDescriptor) {
  // A descriptor this process holds open without close-on-exec must not reach the program.
  const int opened = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  const int leaked = ::fcntl(opened, F_DUPFD, 10);  // above the status pipe's number
  ::close(opened);
  ASSERT_GE(leaked, 10);
  const std::string script =
      "printf '\\003\\000\\000\\000\\007\\000\\000\\000' >&3; "
      "[ -e /proc/self/fd/" +
      std::to_string(leaked) + " ] && exit 1; exit 0";
  host::RunnerStart started;
  host::RunnerMessage message;
  ASSERT_TRUE(StartAndRead({"/bin/sh", "-c", script}, started, message));
  EXPECT_EQ(message.report, host::RunnerReport::kReady);
  EXPECT_EQ(message.value, 7u);
  EXPECT_FALSE(started.status->Read(message));  // the end of the pipe once the program ends
  host::Child child(started.pid);
  EXPECT_TRUE(child.Ended(true));
  EXPECT_EQ(child.ExitStatus(), 0);
  ::close(leaked);
}

TEST(HostProcess, ExitStatusOrSignalOfARunningChild) {
  const struct {
    const char* script;
    bool exited;
    int status;
  } cases[] = {{"exit 3", true, 3}, {"kill -9 $$", false, 0}};
  for (const auto& c : cases) {
    host::RunnerStart started;
    host::RunnerMessage message;
    EXPECT_FALSE(StartAndRead({"/bin/sh", "-c", c.script}, started, message)) << c.script;
    host::Child child(started.pid);
    EXPECT_TRUE(child.Ended(true)) << c.script;
    EXPECT_TRUE(child.Collected()) << c.script;
    EXPECT_EQ(child.Exited(), c.exited) << c.script;
    EXPECT_EQ(child.ExitStatus(), c.status) << c.script;
  }
}

TEST(HostProcess, ProgramPathOfArgvZero) {
  TempFolder folder;
  const std::string program = folder.Path() + "/prog";
  ASSERT_EQ(host::WriteFile(program, "#!/bin/sh\n"), 0);
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const std::string path = host::Variable("PATH");
  ASSERT_EQ(::setenv("PATH", ("/nonexistent:" + folder.Path()).c_str(), 1), 0);
  EXPECT_EQ(host::ProgramPath("prog"), program);  // a bare name is looked up in PATH
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(host::ProgramPath("sub/prog"), host::CurrentFolder() + "/sub/prog");
  EXPECT_EQ(host::ProgramPath("/abs/prog"), "/abs/prog");
  EXPECT_NE(host::ProgramPath(nullptr), "/");  // the running program's own file
}

}  // namespace
