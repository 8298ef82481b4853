// The system's error texts as a Chinese Windows shows them (FormatMessage of a system error).
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

// The text for a system error code in code page 936, without a trailing line break; "" for a
// code the system has no text for.
std::string SystemErrorText(DWORD code);

}  // namespace win
