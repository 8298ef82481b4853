// FinishUp and RestartWindows.
#include "setup/finish.h"

#include <algorithm>

#include "common/platformfunc.h"
#include "forms/dialogs/messagebox.h"
#include "platform/advapi32/security.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/process_api.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/user32/exitwindows.h"
#include "setup/messages.h"
#include "support/instfunc.h"

namespace {

void ShowRestartWarning() {
  forms::MessageBoxA(nullptr, StartupMessage(msgCannotRestart), StartupMessage(msgErrorCaption),
                     forms::MB_ICONWARNING);
}

// Enables the shutdown privilege of the process token (Windows NT).
bool EnableShutdownPrivilege() {
  // The process opens its own token: the adjust right is for enabling the privilege, the query
  // right for looking at it.
  win::HANDLE token = 0;
  if (!win::OpenProcessToken(win::GetCurrentProcess(),
                             win::TOKEN_ADJUST_PRIVILEGES | win::TOKEN_QUERY, &token))
    return false;
  win::TOKEN_PRIVILEGES privileges;
  bool ok = win::LookupPrivilegeValueA(nullptr, win::SE_SHUTDOWN_NAME,
                                       &privileges.Privileges[0].Luid) != 0;
  if (ok) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = win::SE_PRIVILEGE_ENABLED;
    win::AdjustTokenPrivileges(token, false, &privileges, 0, nullptr, nullptr);
    // AdjustTokenPrivileges can report success although the privilege was not granted, so the last
    // error decides. It must be read before CloseHandle, which may change it.
    ok = win::GetLastError() == win::ERROR_SUCCESS;
  }
  win::CloseHandle(token);
  return ok;
}

}  // namespace

bool RestartWindows() {
  // Outside Windows NT the first test is false, so the token is never touched and the restart is
  // requested directly.
  if (RunningOnNT() && !EnableShutdownPrivilege()) {
    ShowRestartWarning();
    return false;
  }
  if (!win::ExitWindowsEx(win::EWX_REBOOT, 0)) {
    ShowRestartWarning();
    return false;
  }
  // ExitWindowsEx returns as soon as the shutdown is under way, so true means requested, not
  // completed.
  return true;
}

void RemoveDirsAtEnd(TSetupState& state) {
  std::vector<std::string>& dirs = state.RemoveAtEndDirs;
  // A directory below another has the longer name: longest first removes children before
  // their parents, whatever the order of the directory entries.
  std::stable_sort(dirs.begin(), dirs.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  // The predicate does the removal itself, and what fails stays in the list. C:\App\Data (11
  // characters) is tried before C:\App (6), which is then empty if it held nothing else.
  dirs.erase(std::remove_if(dirs.begin(), dirs.end(),
                            [](const std::string& dir) { return win::RemoveDirectoryA(dir) != 0; }),
             dirs.end());
}

// Files go first, because RemoveDirectoryA only removes empty directories.
void FinishUp(TSetupState& state) {
  for (const std::string& file : state.DeleteAtEndFiles)
    win::DeleteFileA(file);
  state.DeleteAtEndFiles.clear();
  RemoveDirsAtEnd(state);
  state.RemoveAtEndDirs.clear();
  // TempDir is empty until start-up has created the directory, so a failed start-up skips the tree
  // deletion.
  if (!state.TempDir.empty()) {
    DeleteDirTree(state.TempDir, true, true, true);
    state.TempDir.clear();
  }
  // The restart comes last, since Windows may end the program once it is requested. The result can
  // be dropped because RestartWindows shows its own warning.
  if (state.RestartChosen) RestartWindows();
}

void FinishUp() {
  FinishUp(SetupState());
}
