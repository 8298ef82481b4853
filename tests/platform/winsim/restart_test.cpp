// The restart: pending renames of Windows NT and WININIT.INI carried out, the request cleared.
#include "platform/winsim/restart_reboot.h"

#include <gtest/gtest.h>

#include "platform/advapi32/security.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/moveex.h"
#include "platform/kernel32/process_api.h"
#include "platform/user32/exitwindows.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempMachine;

// A folder counts as existing too, since only the failure value of the attribute query means
// absence.
bool Exists(const std::string& path) {
  return win::GetFileAttributesA(path) != win::INVALID_FILE_ATTRIBUTES;
}

TEST(Reboot, NtPendingOperationsRunInOrderAndAreCleared) {
  TempMachine machine;
  machine.WriteHostFile("C:\\new.tmp", "new");
  machine.WriteHostFile("C:\\x.dll", "old");
  machine.WriteHostFile("C:\\gone.tmp", "g");
  // Queues the rename. Both files stay as they are until the restart, so x.dll still holds "old"
  // here.
  ASSERT_TRUE(win::MoveFileExA("C:\\new.tmp", "C:\\x.dll",
                               win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING));
  // A null target queues a deletion instead of a rename.
  ASSERT_TRUE(win::MoveFileExA("C:\\gone.tmp", nullptr, win::MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(win::OpenProcessToken(win::GetCurrentProcess(), win::TOKEN_ADJUST_PRIVILEGES,
                                    nullptr) == win::FALSE);  // a null out pointer is refused
  // Called directly, without ExitWindowsEx, so this test needs no shutdown privilege.
  const auto log = win::CarryOutRestart();
  // One log entry for each queued operation: the rename and the deletion.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(machine.ReadHostFile("C:\\x.dll"), "new");
  EXPECT_FALSE(Exists("C:\\new.tmp"));
  EXPECT_FALSE(Exists("C:\\gone.tmp"));
  EXPECT_TRUE(win::PendingFileRenames().empty());
}

TEST(Reboot, Windows95RunsWininitAndKeepsItAsBak) {
  win::MachineOptions options;
  options.profile = "win95";
  TempMachine machine(options);
  machine.WriteHostFile("C:\\NEW.TMP", "new");
  machine.WriteHostFile("C:\\X.DLL", "old");
  machine.WriteHostFile("C:\\DEL.TMP", "d");
  // Each line reads target=source, the reverse of MoveFileExA's argument order; NUL as the target
  // means delete the source.
  const std::string ini = "[rename]\r\nC:\\X.DLL=C:\\NEW.TMP\r\nNUL=C:\\DEL.TMP\r\n";
  machine.WriteHostFile("C:\\WINDOWS\\WININIT.INI", ini);
  // The Windows 95 profile refuses delayed moves, so the operations below can come only from
  // WININIT.INI.
  EXPECT_FALSE(win::MoveFileExA("C:\\NEW.TMP", "C:\\X.DLL", win::MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(win::ExitWindowsEx(win::EWX_REBOOT, 0));
  ASSERT_TRUE(win::RestartRequested());
  const auto log = win::CarryOutRestart();
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(machine.ReadHostFile("C:\\X.DLL"), "new");
  EXPECT_FALSE(Exists("C:\\DEL.TMP"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\WININIT.INI"));
  EXPECT_EQ(machine.ReadHostFile("C:\\WINDOWS\\WININIT.BAK"), ini);
  EXPECT_FALSE(win::RestartRequested());
}

TEST(Reboot, NtRestartNeedsTheEnabledPrivilege) {
  TempMachine machine;
  // The refusal must come first: it shows that the later success is owed to the privilege enabled
  // in between.
  EXPECT_FALSE(win::ExitWindowsEx(win::EWX_REBOOT, 0));
  win::HANDLE token = 0;
  ASSERT_TRUE(win::OpenProcessToken(win::GetCurrentProcess(),
                                    win::TOKEN_ADJUST_PRIVILEGES | win::TOKEN_QUERY, &token));
  win::TOKEN_PRIVILEGES p;
  ASSERT_TRUE(win::LookupPrivilegeValueA(nullptr, win::SE_SHUTDOWN_NAME, &p.Privileges[0].Luid));
  p.PrivilegeCount = 1;
  p.Privileges[0].Attributes = win::SE_PRIVILEGE_ENABLED;
  // On Windows this call can return TRUE even when a privilege was not assigned, so the real proof
  // is the ExitWindowsEx call that follows.
  ASSERT_TRUE(win::AdjustTokenPrivileges(token, win::FALSE, &p, 0, nullptr, nullptr));
  // The change belongs to the process token, not to this handle, so closing it does not undo the
  // privilege.
  win::CloseHandle(token);
  EXPECT_TRUE(win::ExitWindowsEx(win::EWX_REBOOT, 0));
  EXPECT_TRUE(win::RestartRequested());
}

}  // namespace
