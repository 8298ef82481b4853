// Window messages that leave the process: SendNotifyMessageA broadcasts, recorded one line
// per message (UTF-8) in the event log state/messages.log, which winsim log shows and the
// snapshot leaves out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

namespace win {

using HWND = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr HWND HWND_BROADCAST = 0xFFFF;

constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_DEVMODECHANGE = 0x001B;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_TIMECHANGE = 0x001E;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_PALETTECHANGED = 0x0311;

// Sends a message without waiting for it to be handled. Only a broadcast to all top-level
// windows (HWND_BROADCAST) reaches anything here: it is recorded as one line of
// state/messages.log, "HWND_BROADCAST WM_FONTCHANGE (0x001D) wParam=0x0 lParam=0x0" (the
// message's name when known, else its number only; for WM_SETTINGCHANGE a non-null lParam is
// the quoted section name it points to). Any other window handle fails with
// ERROR_INVALID_WINDOW_HANDLE; a log that cannot be written with ERROR_WRITE_FAULT.
BOOL SendNotifyMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The host path of the log of broadcasts.
std::string MessageLogPath();

}  // namespace win
