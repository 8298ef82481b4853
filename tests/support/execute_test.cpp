// ExecuteProgram of the install support functions: a real script, with and without waiting,
// spaces in its path, and the start errors it hands back (CreateProcessA's own rules are
// tested with the platform).
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/process_api.h"
#include "platform/kernel32/sysinfo.h"
#include "support/instfunc.h"
#include "testsupport/machine_fixture.h"

namespace {

class ExecuteTest : public testsupport::MachineTest {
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

TEST_F(ExecuteTest, WithoutWaitingReturnsAtOnce) {
  ASSERT_TRUE(win::SetEnvironmentVariableA("DELAY", "1"));
  unsigned long error = 0;
  ASSERT_TRUE(ExecuteProgram("C:\\My Tools\\run.exe", "", "C:\\", false, nullptr, error));
  EXPECT_EQ(win::GetFileAttributesA("C:\\out.txt"), 0xFFFFFFFFu);  // still sleeping
  // The working directory was C:\, so the output lands there once the script is done.
  for (int i = 0; i < 3000 && win::GetFileAttributesA("C:\\out.txt") == 0xFFFFFFFFu; ++i)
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

}  // namespace
