/*
 * Hands out handles to a service manager object without state; the outcome of opening, decided by
 * system family, names and access rights, is the useful result.
 */
#include "platform/advapi32/services.h"

#include "platform/base/fileconst.h"
#include "platform/base/handles.h"
#include "platform/base/lasterror.h"
#include "platform/machine/machine.h"

namespace win {

namespace {
class ServiceManager : public KernelObject {};
}  // namespace

SC_HANDLE OpenSCManagerA(const char* machineName, const char* databaseName, DWORD desiredAccess) {
  Machine& m = CurrentMachine();
  if (!m.IsNT()) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  if ((machineName && *machineName) || (databaseName && *databaseName)) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  constexpr DWORD kReading = GENERIC_READ | SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE |
                             SC_MANAGER_QUERY_LOCK_STATUS;
  // SC_MANAGER_ALL_ACCESS has bits outside the mask, such as 0x0002, and so needs an
  // administrator; connect plus enumerate (0x0005) leaves none.
  if ((desiredAccess & ~kReading) != 0 && !m.IsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::make_shared<ServiceManager>());
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  // The type is checked first, so a handle of another kind is not removed.
  if (!LookupHandleAs<ServiceManager>(handle) || !RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win
