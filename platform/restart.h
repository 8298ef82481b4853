// Restarting Windows: the process token's shutdown privilege (OpenProcessToken,
// LookupPrivilegeValueA, AdjustTokenPrivileges) and ExitWindowsEx, which records the restart
// request in the machine's state (state/restart.json) for winsim reboot to carry out.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace win {

constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x0002;
constexpr const char* SE_SHUTDOWN_NAME = "SeShutdownPrivilege";
constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;

constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 1;
constexpr UINT EWX_REBOOT = 2;
constexpr UINT EWX_FORCE = 4;
constexpr UINT EWX_POWEROFF = 8;

struct LUID {
  DWORD LowPart = 0;
  LONG HighPart = 0;
};
struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes = 0;
};
// With one privilege, as the callers here use it.
struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount = 0;
  LUID_AND_ATTRIBUTES Privileges[1];
};

// The pseudo handle of the current process.
HANDLE GetCurrentProcess();

// The current process's token. Fails with ERROR_CALL_NOT_IMPLEMENTED outside Windows NT.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);
// Knows SeShutdownPrivilege only (ERROR_NO_SUCH_PRIVILEGE otherwise); system must be null.
BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid);
// Enables or disables the shutdown privilege in the token. Succeeds with the last error
// ERROR_NOT_ALL_ASSIGNED when the user does not hold it (profile key "shutdownPrivilege",
// default true), ERROR_SUCCESS otherwise.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, const TOKEN_PRIVILEGES* newState,
                           DWORD bufferLength, TOKEN_PRIVILEGES* previousState,
                           DWORD* returnLength);

// Records the request (EWX_ flags) in state/restart.json. On Windows NT the shutdown
// privilege must have been enabled first (ERROR_PRIVILEGE_NOT_HELD otherwise).
BOOL ExitWindowsEx(UINT flags, DWORD reserved);

// The state file of a pending restart request, and whether one is pending.
std::string RestartRequestPath();
bool RestartRequested();

}  // namespace win
