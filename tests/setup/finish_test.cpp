// The end of the program: files and directories left for the end, the temporary directory
// and the restart of Windows with and without the shutdown privilege.
#include "setup/finish.h"

#include <gtest/gtest.h>

#include "../forms/testutil.h"
#include "automation/driver.h"
#include "automation/testutil.h"
#include "common/platformfunc.h"
#include "platform/base/codepage.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/user32/exitwindows.h"
#include "setup/discovery.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempMachine;

// Runs the end of setup against a simulated machine and checks what remains on its disk, in the
// setup state and in the transcript. The first test fills the state's cleanup lists by hand and
// lets FinishUp empty them. The restart tests run under an empty script, so that a message box is
// recorded in the transcript instead of waiting for a user. The application object has to exist
// before each test body runs.
bool Exists(const std::string& path) {
  return win::GetFileAttributesA(path) != win::INVALID_FILE_ATTRIBUTES;
}

class FinishUpTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  // Also covers a test body that a failed ASSERT left early, before its own StopScript.
  void TearDown() override { automation::StopScript(); }
};

TEST_F(FinishUpTest, DeletesWhatWasLeftAndTheTemporaryDirectory) {
  TempMachine machine;
  InitNewShellFlag();
  TSetupState state;
  DiscoverDirectories(state);
  const std::string temp = state.TempDir;
  ASSERT_TRUE(win::CreateDirectoryA(temp + "\\sub", nullptr));
  machine.WriteHostFile(temp + "\\sub\\x.dll", "x");
  // Windows refuses to delete a read-only file, so the temporary directory can only go if the
  // attribute is cleared first.
  ASSERT_TRUE(win::SetFileAttributesA(temp + "\\sub\\x.dll", win::FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Empty", nullptr));
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Full", nullptr));
  machine.WriteHostFile("C:\\Full\\keep.txt", "k");
  // Nested, listed parent first as the directory entries made them: the deepest goes first.
  const std::string outer = win::Utf8ToAnsi("C:\\甲"), inner = outer + win::Utf8ToAnsi("\\乙");
  ASSERT_TRUE(win::CreateDirectoryA(outer, nullptr));
  ASSERT_TRUE(win::CreateDirectoryA(inner, nullptr));
  machine.WriteHostFile("C:\\old.txt", "o");
  // The second file was never created: its entry must neither stop the run nor stay in the list.
  state.DeleteAtEndFiles = {"C:\\old.txt", "C:\\missing.txt"};
  // Windows removes only empty directories, so outer can go only after inner. C:\Full can't be
  // removed, and that must not keep the other entries from being tried.
  state.RemoveAtEndDirs = {"C:\\Empty", outer, "C:\\Full", inner};

  FinishUp(state);
  EXPECT_FALSE(Exists(outer));
  EXPECT_FALSE(Exists(temp));
  EXPECT_FALSE(Exists("C:\\old.txt"));
  EXPECT_FALSE(Exists("C:\\Empty"));
  EXPECT_TRUE(Exists("C:\\Full\\keep.txt"));  // only empty directories go
  EXPECT_TRUE(state.TempDir.empty());
  EXPECT_TRUE(state.DeleteAtEndFiles.empty());
  EXPECT_TRUE(state.RemoveAtEndDirs.empty());
  // RestartChosen was left unset, so the cleanup alone must not ask for a restart.
  EXPECT_FALSE(win::RestartRequested());
  FinishUp(state);  // a second run finds nothing to do
}

TEST_F(FinishUpTest, RestartIsRequestedWhenChosen) {
  // Windows NT restarts only for a process with the shutdown privilege enabled, while Windows 95
  // knows no privileges, so both ways are run.
  for (const char* profile : {"win95", "nt4"}) {
    win::MachineOptions options;
    options.profile = profile;
    TempMachine machine(options);
    InitNewShellFlag();
    TSetupState state;
    state.RestartChosen = true;
    automationtest::TTempTranscript transcript;
    automation::StartScript("");
    FinishUp(state);
    automation::StopScript();
    EXPECT_TRUE(win::RestartRequested()) << profile;
    EXPECT_TRUE(transcript.Events("messagebox").empty()) << profile;
  }
}

TEST_F(FinishUpTest, NoShutdownPrivilegeShowsTheRestartWarning) {
  TempMachine machine;
  machine.SetProfileValue("shutdownPrivilege", false);
  automationtest::TTempTranscript transcript;
  automation::StartScript("");
  // Called directly, because its result is what tells a refused restart from an accepted one.
  EXPECT_FALSE(RestartWindows());
  automation::StopScript();
  EXPECT_FALSE(win::RestartRequested());
  auto boxes = transcript.Events("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"], "安装程序无法重新启动您的计算机。请您自行重新启动。");
  EXPECT_EQ(boxes[0]["caption"], "错误");
}

}  // namespace
