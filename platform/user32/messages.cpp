// Broadcast messages, written to the machine's event log.
#include "platform/user32/messages.h"

#include <cstdio>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/machine/machine.h"
#include "platform/machine/statefile.h"

namespace win {

namespace {

// The j modifier matches uintmax_t, so pointer-sized values print in full. Digits is a minimum
// width padded with zeros: Hex(0x1D, 4) gives 0x001D, Hex(0) gives 0x0.
std::string Hex(std::uintmax_t value, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*jX", digits, value);
  return text;
}

// WM_WININICHANGE has the same number as WM_SETTINGCHANGE (0x001A), so it is logged under the
// latter name; a case of its own would not compile. A null result makes the caller log the number
// alone.
const char* MessageName(UINT message) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
      return "WM_SYSCOLORCHANGE";
    case WM_SETTINGCHANGE:
      return "WM_SETTINGCHANGE";
    case WM_DEVMODECHANGE:
      return "WM_DEVMODECHANGE";
    case WM_FONTCHANGE:
      return "WM_FONTCHANGE";
    case WM_TIMECHANGE:
      return "WM_TIMECHANGE";
    case WM_DISPLAYCHANGE:
      return "WM_DISPLAYCHANGE";
    case WM_PALETTECHANGED:
      return "WM_PALETTECHANGED";
    default:
      return nullptr;
  }
}

}  // namespace

std::string MessageLogPath() {
  return CurrentMachine().StateDir() + "/messages.log";
}

BOOL SendNotifyMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != HWND_BROADCAST) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const char* name = MessageName(message);
  // A message without a name, such as 0x0400, starts the line with "HWND_BROADCAST (0x0400)".
  // LPARAM is signed, so it is cast to the unsigned type of its own width first; widening it
  // directly would sign-extend a negative value on a 32-bit build.
  std::string line = "HWND_BROADCAST " + std::string(name ? name : "") + (name ? " (" : "(") +
                     Hex(message, 4) + ") wParam=" + Hex(wParam) +
                     " lParam=" + Hex(static_cast<std::uintptr_t>(lParam));
  // WM_SETTINGCHANGE carries the name of the changed section (or policy) in lParam.
  if (message == WM_SETTINGCHANGE && lParam != 0)
    line += " \"" + AnsiToUtf8(reinterpret_cast<const char*>(lParam)) + "\"";
  if (!AppendEventLog("messages.log", line)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
