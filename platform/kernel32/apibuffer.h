// Filling a caller's character buffer the way the Win32 text calls do.
#pragma once

#include <cstring>
#include <string>

#include "platform/base/wintypes.h"

namespace win {

// Copies the text with its NUL when it fits and returns its length; otherwise leaves the
// buffer alone and returns the size needed, NUL included (GetWindowsDirectoryA and friends).
inline DWORD CopyToBuffer(const std::string& text, char* buffer, DWORD size) {
  if (buffer == nullptr || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace win
