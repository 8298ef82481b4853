// MoveFileExA with replacement at the next start: on Windows NT the delayed operations are
// appended to PendingFileRenameOperations of the Session Manager key, as Windows keeps them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace win {

constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenamesValue = "PendingFileRenameOperations";

// Without MOVEFILE_DELAY_UNTIL_REBOOT: MoveFileNow (a null new name is ERROR_INVALID_PARAMETER).
// With it: records the rename (or, with a null new name, the deletion) for the next start;
// the names are made full and written with the "\??\" prefix, a replacing destination with
// a leading "!". Needs the right to change HKEY_LOCAL_MACHINE (ERROR_ACCESS_DENIED
// otherwise); the Windows 95 family has no such call (ERROR_CALL_NOT_IMPLEMENTED).
BOOL MoveFileExA(const std::string& existingFileName, const char* newFileName, DWORD flags);

// One recorded operation: the source and the destination (empty: delete the source), with
// the "\??\" prefix and "!" removed.
struct PendingRename {
  std::string source;
  std::string destination;
  bool replaceExisting = false;
};

// The recorded operations in order; empty when there are none or the value is unreadable.
std::vector<PendingRename> PendingFileRenames();

}  // namespace win
