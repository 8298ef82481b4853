// Shell change notifications (SHChangeNotify), recorded one line per event (UTF-8) in the
// event log state/shell.log, which winsim log shows and the snapshot leaves out.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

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

// The host path of the log of shell changes.
std::string ShellLogPath();

}  // namespace win
