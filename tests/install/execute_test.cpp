// Starting programs of the machine: a real script, with and without waiting, spaces in its
// path, PE and missing programs, and the lock on a running program's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "install/instfunc.h"
#include "platform/files.h"
#include "platform/lasterror.h"
#include "platform/process_api.h"
#include "platform/sysinfo.h"
#include "support/machine_fixture.h"

namespace {

class ExecuteTest : public testing_support::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win::CreateDirectoryA("C:\\My Tools", nullptr));
    // Writes its arguments and working directory into its folder.
    machine_.WriteHostFile("C:\\My Tools\\run.exe",
                           "#!/bin/sh\nsleep \"${DELAY:-0}\"\nprintf '%s|' \"$@\" > out.txt\n");
  }
};

TEST_F(ExecuteTest, RunsAScriptWithSpacesInItsPathAndWaits) {
  unsigned long error = 0;
  int calls = 0;
  ASSERT_TRUE(ExecuteProgram(
      "C:\\My Tools\\run.exe", "a \"b c\"", "", true, [&] { ++calls; }, error));
  EXPECT_EQ(machine_.ReadHostFile("C:\\My Tools\\out.txt"), "a|b c|");
  EXPECT_GE(calls, 1);
  EXPECT_EQ(error, 0u);
}

TEST_F(ExecuteTest, WithoutWaitingReturnsAtOnceAndTheFileIsLockedWhileItRuns) {
  ASSERT_TRUE(win::SetEnvironmentVariableA("DELAY", "1"));
  unsigned long error = 0;
  ASSERT_TRUE(ExecuteProgram("C:\\My Tools\\run.exe", "", "C:\\", false, nullptr, error));
  EXPECT_FALSE(win::DeleteFileA("C:\\My Tools\\run.exe"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
  // The working directory was C:\, so the output lands there once the script is done.
  for (int i = 0; i < 300 && win::GetFileAttributesA("C:\\out.txt") == 0xFFFFFFFFu; ++i)
    usleep(10000);
  EXPECT_EQ(machine_.ReadHostFile("C:\\out.txt"), "|");
}

TEST_F(ExecuteTest, PeAndMissingProgramsFailWithTheirCodes) {
  machine_.WriteHostFile("C:\\pe.exe", std::string("MZ\x90\0", 4));
  unsigned long error = 0;
  EXPECT_FALSE(ExecuteProgram("C:\\pe.exe", "", "", true, nullptr, error));
  EXPECT_EQ(error, 193u);
  EXPECT_FALSE(ExecuteProgram("C:\\none.exe", "", "", true, nullptr, error));
  EXPECT_EQ(error, 2u);
}

TEST(SplitCommandLine, WindowsRules) {
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"\"C:\\a b\\x.exe\" 1 2", {"C:\\a b\\x.exe", "1", "2"}},
      {"x.exe \"a b\" c", {"x.exe", "a b", "c"}},
      {"x \\\\\"a\\\" b", {"x", "\\a\" b"}},
      {"x a\\\\b \\\"q", {"x", "a\\\\b", "\"q"}},
      {"x  ", {"x"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win::SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
