// ExitWindowsEx: the restart request of the emulated machine, recorded in its state
// (state/restart.json) for winsim reboot to carry out.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 1;
constexpr UINT EWX_REBOOT = 2;
constexpr UINT EWX_FORCE = 4;
constexpr UINT EWX_POWEROFF = 8;

// Records the request (EWX_ flags) in state/restart.json. On Windows NT the shutdown
// privilege must have been enabled first (ERROR_PRIVILEGE_NOT_HELD otherwise).
BOOL ExitWindowsEx(UINT flags, DWORD reserved);

// The state file of a pending restart request, and whether one is pending.
std::string RestartRequestPath();
bool RestartRequested();

}  // namespace win
