// Notifications that leave the process: SendNotifyMessageA broadcasts (recorded in
// state/messages.log) and SHChangeNotify (recorded in state/shell.log). Event logs are
// appended one line per event (UTF-8), safe with several processes; winsim log shows them
// and the snapshot leaves them out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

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

// Shell change events (SHCNE_) and the kind of their items (SHCNF_).
constexpr LONG SHCNE_RENAMEITEM = 0x00000001;
constexpr LONG SHCNE_CREATE = 0x00000002;
constexpr LONG SHCNE_DELETE = 0x00000004;
constexpr LONG SHCNE_MKDIR = 0x00000008;
constexpr LONG SHCNE_RMDIR = 0x00000010;
constexpr LONG SHCNE_MEDIAINSERTED = 0x00000020;
constexpr LONG SHCNE_MEDIAREMOVED = 0x00000040;
constexpr LONG SHCNE_DRIVEREMOVED = 0x00000080;
constexpr LONG SHCNE_DRIVEADD = 0x00000100;
constexpr LONG SHCNE_NETSHARE = 0x00000200;
constexpr LONG SHCNE_NETUNSHARE = 0x00000400;
constexpr LONG SHCNE_ATTRIBUTES = 0x00000800;
constexpr LONG SHCNE_UPDATEDIR = 0x00001000;
constexpr LONG SHCNE_UPDATEITEM = 0x00002000;
constexpr LONG SHCNE_SERVERDISCONNECT = 0x00004000;
constexpr LONG SHCNE_UPDATEIMAGE = 0x00008000;
constexpr LONG SHCNE_DRIVEADDGUI = 0x00010000;
constexpr LONG SHCNE_RENAMEFOLDER = 0x00020000;
constexpr LONG SHCNE_FREESPACE = 0x00040000;
constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;

constexpr UINT SHCNF_IDLIST = 0x0000;
constexpr UINT SHCNF_PATHA = 0x0001;
constexpr UINT SHCNF_PRINTERA = 0x0002;
constexpr UINT SHCNF_DWORD = 0x0003;
constexpr UINT SHCNF_PATHW = 0x0005;
constexpr UINT SHCNF_PRINTERW = 0x0006;
constexpr UINT SHCNF_TYPE = 0x00FF;
constexpr UINT SHCNF_FLUSH = 0x1000;
constexpr UINT SHCNF_FLUSHNOWAIT = 0x2000;

// Tells the shell about a change: recorded as one line of state/shell.log, the event names
// joined by "|", the item kind and flags, then the items: paths and printer names quoted
// (code page 936 for the A kinds, UTF-16 for the W kinds, both written as UTF-8; a W
// character outside code page 936 shows as '?'), numbers for
// SHCNF_DWORD (always both), "<idlist>" for an item list. Absent (null) items are left out.
// For example: SHCNE_UPDATEDIR SHCNF_PATHA|SHCNF_FLUSH "C:\Program Files\App".
void SHChangeNotify(LONG eventId, UINT flags, const void* item1, const void* item2);

// The host paths of the two logs.
std::string MessageLogPath();
std::string ShellLogPath();

// Appends one line (a newline is added) to the event log state/<name> of the current machine
// with a single write, so that lines of several processes never mix. False when the log
// cannot be written. For other units of platform/ that record events.
bool AppendEventLog(const std::string& name, const std::string& line);

}  // namespace win
