// The process token's privileges as far as restarting Windows needs them: OpenProcessToken,
// LookupPrivilegeValueA and AdjustTokenPrivileges for the shutdown privilege, which
// ExitWindowsEx asks for on Windows NT.
#pragma once

#include "platform/base/wintypes.h"

namespace win {

constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x0002;
constexpr const char* SE_SHUTDOWN_NAME = "SeShutdownPrivilege";
constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;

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

// The token of the current process (the pseudo handle kCurrentProcessHandle of handles.h,
// which GetCurrentProcess returns; ERROR_INVALID_HANDLE otherwise). Fails with
// ERROR_CALL_NOT_IMPLEMENTED outside Windows NT.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);
// Knows SeShutdownPrivilege only (ERROR_NO_SUCH_PRIVILEGE otherwise); system must be null.
BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid);
// Enables or disables the shutdown privilege in the token. Succeeds with the last error
// ERROR_NOT_ALL_ASSIGNED when the user does not hold it (profile key "shutdownPrivilege",
// default true), ERROR_SUCCESS otherwise.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, const TOKEN_PRIVILEGES* newState,
                           DWORD bufferLength, TOKEN_PRIVILEGES* previousState,
                           DWORD* returnLength);

}  // namespace win
