// The restart request of the emulated machine.
#include "platform/user32/exitwindows.h"

#include <nlohmann/json.hpp>

#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

}  // namespace

std::string RestartRequestPath() {
  return CurrentMachine().StateDir() + "/restart.json";
}

bool RestartRequested() {
  return host::Exists(RestartRequestPath());
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
  Machine& m = CurrentMachine();
  // A bare logoff or EWX_FORCE sets none of the tested bits, so it passes on Windows NT without
  // the privilege. The check comes before any write, so a refused call leaves the state untouched.
  if (m.IsNT() && (flags & (EWX_REBOOT | EWX_SHUTDOWN | EWX_POWEROFF)) &&
      !m.Process().shutdownPrivilegeEnabled)
    return Fail(ERROR_PRIVILEGE_NOT_HELD);
  nlohmann::json request;
  request["flags"] = flags;
  // The order of the tests settles mixed flags: 3 (EWX_SHUTDOWN and EWX_REBOOT) gives "reboot".
  // EWX_LOGOFF is 0 and cannot be tested as a bit, so logoff is what remains.
  request["action"] = (flags & EWX_REBOOT)     ? "reboot"
                      : (flags & EWX_POWEROFF) ? "poweroff"
                      : (flags & EWX_SHUTDOWN) ? "shutdown"
                                               : "logoff";
  host::MakeFolders(m.StateDir());
  if (host::WriteFile(RestartRequestPath(), request.dump(2) + "\n") != 0)
    return Fail(ERROR_WRITE_FAULT);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
