// Host child processes as host/ starts them: a child that cannot run its program reports why,
// one that runs is collected with its exit status or its signal; argv[0] made absolute.
#include "platform/host/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/host/environment.h"
#include "platform/host/filesystem.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempFolder;

TEST(HostProcess, AChildThatCannotRunItsProgramReportsWhy) {
  host::ChildStart started;
  ASSERT_EQ(host::StartChild([] { return 42u; }, started), 0);
  EXPECT_TRUE(started.failed);
  EXPECT_EQ(started.failure, 42u);
  EXPECT_FALSE(host::ProcessExists(started.pid));  // collected, not left as a zombie
}

TEST(HostProcess, ExitStatusOrSignalOfARunningChild) {
  const struct {
    const char* script;
    bool exited;
    int status;
  } cases[] = {{"exit 3", true, 3}, {"kill -9 $$", false, 0}};
  for (const auto& c : cases) {
    host::ChildStart started;
    ASSERT_EQ(host::StartChild(
                  [&] {
                    host::Execute("/bin/sh", {"sh", "-c", c.script}, {});
                    return 1u;
                  },
                  started),
              0);
    ASSERT_FALSE(started.failed) << c.script;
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
