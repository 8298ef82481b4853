// The thread's last error code (GetLastError / SetLastError).
#pragma once

#include "platform/base/wintypes.h"

namespace win {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace win
