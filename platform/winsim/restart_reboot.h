// What the next start of Windows does before anything runs: the pending renames and
// deletions of Windows NT, the [rename] section of WININIT.INI (then renamed WININIT.BAK),
// the end of a restart request and of the fonts loaded in the session. For winsim reboot.
#pragma once

#include <string>
#include <vector>

namespace win {

// What the line of a step that failed holds: "(failed, error N: the system's text)".
constexpr const char kRestartStepFailed[] = "(failed, error";

// Carries out the restart on the current machine; returns one line per action, in order.
std::vector<std::string> CarryOutRestart();

}  // namespace win
