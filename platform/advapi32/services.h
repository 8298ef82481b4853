// The service control manager, as far as programs use it: opening it tells whether the user
// has administrative rights on Windows NT.
#pragma once

#include "platform/base/wintypes.h"

namespace win {

using SC_HANDLE = HANDLE;

constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
constexpr DWORD SC_MANAGER_QUERY_LOCK_STATUS = 0x0010;
constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;

// Null machine and database names only. Without administrative rights any access beyond
// reading fails with ERROR_ACCESS_DENIED; the Windows 95 family has no service manager
// (ERROR_CALL_NOT_IMPLEMENTED). Returns 0 on failure.
SC_HANDLE OpenSCManagerA(const char* machineName, const char* databaseName, DWORD desiredAccess);
BOOL CloseServiceHandle(SC_HANDLE handle);

}  // namespace win
