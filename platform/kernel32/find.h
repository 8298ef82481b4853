// Searching folders: FindFirstFileA / FindNextFileA / FindClose with Windows' wildcard rules
// (a name matches by its long name or its 8.3 alias; "." and ".." outside a root).
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD dwReserved0 = 0;
  DWORD dwReserved1 = 0;
  char cFileName[MAX_PATH] = {};
  char cAlternateFileName[14] = {};
};

// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileA(const std::string& fileName, WIN32_FIND_DATAA* findFileData);
// ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE findFile, WIN32_FIND_DATAA* findFileData);
BOOL FindClose(HANDLE findFile);

}  // namespace win
