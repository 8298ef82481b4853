/*
 * Models a single privilege, the one for shutdown, whose enabled state is a flag of the emulated
 * process and not of the token. A caller opens a token, looks up the privilege's LUID and passes
 * both to AdjustTokenPrivileges, so tokens opened separately change the same flag.
 */
#include "platform/advapi32/security.h"

#include <strings.h>

#include "platform/base/handles.h"
#include "platform/base/lasterror.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

constexpr DWORD kShutdownLuid = 19;  // the value Windows NT gives SeShutdownPrivilege

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

class TokenObject : public KernelObject {
 public:
  // Stored as requested; AdjustTokenPrivileges tests it later.
  DWORD access = 0;
};

// A profile without the key counts as holding the privilege.
bool HoldsShutdownPrivilege(const Machine& m) {
  return m.Profile().value("shutdownPrivilege", true);
}

}  // namespace

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token) {
  if (!CurrentMachine().IsNT()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  if (token == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (process != kCurrentProcessHandle) return Fail(ERROR_INVALID_HANDLE);
  auto object = std::make_shared<TokenObject>();
  object->access = desiredAccess;
  *token = AddHandle(object);
  return TRUE;
}

BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid) {
  if (!CurrentMachine().IsNT()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  if (luid == nullptr || name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // An empty name passes as the local machine, just like null.
  if (systemName != nullptr && *systemName != '\0') return Fail(ERROR_BAD_NETPATH);
  if (strcasecmp(name, SE_SHUTDOWN_NAME) != 0) return Fail(ERROR_NO_SUCH_PRIVILEGE);
  luid->LowPart = kShutdownLuid;
  luid->HighPart = 0;
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, const TOKEN_PRIVILEGES* newState, DWORD,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
  auto object = LookupHandleAs<TokenObject>(token);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  if (!(object->access & TOKEN_ADJUST_PRIVILEGES)) return Fail(ERROR_ACCESS_DENIED);
  Machine& m = CurrentMachine();
  bool& enabled = m.Process().shutdownPrivilegeEnabled;
  // Filled in before anything changes, because enabled refers to the live flag.
  if (previousState != nullptr) {
    previousState->PrivilegeCount = 1;
    previousState->Privileges[0].Luid.LowPart = kShutdownLuid;
    previousState->Privileges[0].Attributes = enabled ? SE_PRIVILEGE_ENABLED : 0;
  }
  if (returnLength != nullptr) *returnLength = sizeof(TOKEN_PRIVILEGES);
  const bool held = HoldsShutdownPrivilege(m);
  if (disableAll) {
    enabled = false;
  } else {
    if (newState == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // TOKEN_PRIVILEGES has room for one entry, so a larger count still reads only the first, and a
    // count of 0 changes nothing.
    for (DWORD i = 0; i < newState->PrivilegeCount && i < 1; ++i) {
      const LUID_AND_ATTRIBUTES& p = newState->Privileges[i];
      if (p.Luid.LowPart != kShutdownLuid || p.Luid.HighPart != 0 || !held) {
        // The call still returns TRUE here, so only the last error tells the caller that nothing
        // was enabled.
        SetLastError(ERROR_NOT_ALL_ASSIGNED);
        return TRUE;
      }
      enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
  }
  // Clears any older error, since callers read the last error even after TRUE.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
