// CreateProcessA on the machine: Windows command-line rules, finding the program, the working
// directory, the machine's environment, host programs (ELF and "#!" scripts without a run
// bit), exit codes, the refusals (PE, missing) and the lock on a running program's file.
#include "platform/kernel32/process_api.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/sysinfo.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

class ProcessTest : public testsupport::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryA("C:\\My Tools", nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\Work", nullptr));
    // Writes its arguments, working directory and ANZ_VALUE into out.txt of its working
    // directory, then exits with its first argument when that is a number.
    machine_.WriteHostFile("C:\\My Tools\\report.exe",
                           "#!/bin/sh\nprintf '%s|' \"$@\" \"$(pwd)\" \"$ANZ_VALUE\" > out.txt\n"
                           "case \"$1\" in [0-9]*) exit \"$1\";; esac\n");
  }
  // Starts the command line, waits for the end and returns the exit code; ~0u when it
  // could not start (the error in `error`).
  DWORD Run(const char* applicationName, const std::string& commandLine, const char* dir,
            DWORD& error, const void* environment = nullptr) {
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    SetLastError(0xDEAD);
    if (!CreateProcessA(applicationName, commandLine.c_str(), nullptr, nullptr, FALSE, 0,
                        environment, dir, &startup, &info)) {
      error = GetLastError();
      return ~0u;
    }
    error = GetLastError();
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
  }
};

TEST(SplitCommandLine, WindowsRules) {
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"\"C:\\a b\\x.exe\" 1 2", {"C:\\a b\\x.exe", "1", "2"}},
      {"x.exe \"a b\" c", {"x.exe", "a b", "c"}},
      {"x \\\\\"a\\\" b", {"x", "\\a\" b"}},
      {"x a\\\\b \\\"q", {"x", "a\\\\b", "\"q"}},
      {"x \"a \"\"b\"\" c\"", {"x", "a \"b\" c"}},
      {"\"C:\\a\\\" b", {"C:\\a\\", "b"}},  // the program name takes no escapes
      {"x  ", {"x"}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(ProcessTest, ScriptGetsArgumentsWorkingDirectoryAndTheMachineEnvironment) {
  ASSERT_TRUE(SetEnvironmentVariableA("ANZ_VALUE", "machine"));
  DWORD error = 0;
  // Unquoted with a blank in the folder: the shortest prefix naming a file, ".exe" added.
  EXPECT_EQ(Run(nullptr, "C:\\My Tools\\report 7 \"b c\" d\\\"e", "C:\\Work", error), 7u);
  EXPECT_EQ(error, ERROR_SUCCESS);
  EXPECT_EQ(machine_.ReadHostFile("C:\\Work\\out.txt"),
            "7|b c|d\"e|" + machine_.Host("C:\\Work") + "|machine|");

  // An environment block of its own replaces the machine's; the application name is the
  // program and the command line only gives the arguments.
  const char block[] = "ANZ_VALUE=block\0PATH=/usr/bin:/bin\0";
  EXPECT_EQ(Run("C:\\My Tools\\report.exe", "ignored.exe 0", "C:\\Work", error, block), 0u);
  EXPECT_EQ(machine_.ReadHostFile("C:\\Work\\out.txt"),
            "0|" + machine_.Host("C:\\Work") + "|block|");

  // Without a directory the caller's current directory is the program's.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\My Tools"));
  EXPECT_EQ(Run(nullptr, "report", nullptr, error), 0u);  // found in the current directory
  EXPECT_EQ(machine_.ReadHostFile("C:\\My Tools\\out.txt"),
            machine_.Host("C:\\My Tools") + "|machine|");
}

TEST_F(ProcessTest, ElfProgramWithoutRunBitRuns) {
  std::ifstream touch("/usr/bin/touch", std::ios::binary);
  ASSERT_TRUE(touch);
  std::stringstream image;
  image << touch.rdbuf();
  machine_.WriteHostFile("C:\\My Tools\\touch.exe", image.str());
  ASSERT_EQ(access(machine_.Host("C:\\My Tools\\touch.exe").c_str(), X_OK), -1);
  DWORD error = 0;
  EXPECT_EQ(Run(nullptr, "\"C:\\My Tools\\touch.exe\" made.txt", "C:\\Work", error), 0u);
  EXPECT_NE(GetFileAttributesA("C:\\Work\\made.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProcessTest, RefusalsCarryTheirErrors) {
  machine_.WriteHostFile("C:\\My Tools\\pe.exe", std::string("MZ\x90\0", 4));
  machine_.WriteHostFile("C:\\My Tools\\text.exe", "just text");
  const struct {
    const char* line;
    const char* dir;
    DWORD error;
  } rows[] = {
      {"\"C:\\My Tools\\pe.exe\"", nullptr, ERROR_BAD_EXE_FORMAT},
      {"\"C:\\My Tools\\text.exe\"", nullptr, ERROR_BAD_EXE_FORMAT},
      {"C:\\My Tools\\none.exe", nullptr, ERROR_FILE_NOT_FOUND},
      {"C:\\Nowhere\\x.exe", nullptr, ERROR_PATH_NOT_FOUND},
      {"nosuchprogram", nullptr, ERROR_FILE_NOT_FOUND},
      {"\"C:\\My Tools\\report.exe\"", "C:\\Missing", ERROR_DIRECTORY},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    DWORD error = 0;
    EXPECT_EQ(Run(nullptr, row.line, row.dir, error), ~0u);
    EXPECT_EQ(error, row.error);
  }
}

TEST_F(ProcessTest, RunningProgramsFileCannotBeDeleted) {
  // Runs until a file named stop appears in its working directory.
  machine_.WriteHostFile("C:\\My Tools\\wait.exe",
                         "#!/bin/sh\nwhile [ ! -f stop ]; do sleep 0.01; done\n");
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  ASSERT_TRUE(CreateProcessA(nullptr, "\"C:\\My Tools\\wait.exe\"", nullptr, nullptr, FALSE, 0,
                             nullptr, "C:\\Work", &startup, &info));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(DeleteFileA("C:\\My Tools\\wait.exe"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  machine_.WriteHostFile("C:\\Work\\stop", "");
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_TRUE(DeleteFileA("C:\\My Tools\\wait.exe"));  // free once the program has ended
}

}  // namespace
