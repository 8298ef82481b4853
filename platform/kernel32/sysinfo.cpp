/*
 * Reports the current machine's configured Windows version and folders in the layouts the Win32
 * calls use. Both version calls unpack the same number, major version in the high byte and minor
 * in the low, and choose the build number's form by IsNT().
 */
#include "platform/kernel32/sysinfo.h"

#include <cstring>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/apibuffer.h"
#include "platform/machine/machine.h"

namespace win {

DWORD GetVersion() {
  Machine& m = CurrentMachine();
  unsigned v = m.WindowsVersion();
  // The bytes swap places: 0x040A (4.10) becomes 0x0A04. With build 2222 (0x08AE) outside NT the
  // high word is 0x88AE, giving 0x88AE0A04.
  DWORD low = ((v & 0xFF) << 8) | (v >> 8);
  DWORD high = m.IsNT() ? (m.BuildNumber() & 0x7FFF) : 0x8000 | (m.BuildNumber() & 0x7FFF);
  return (high << 16) | low;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  Machine& m = CurrentMachine();
  unsigned v = m.WindowsVersion();
  info->dwMajorVersion = v >> 8;
  info->dwMinorVersion = v & 0xFF;
  // The Windows 95 family repeats the version in the high word of the build number.
  info->dwBuildNumber = m.IsNT() ? m.BuildNumber()
                                 : (static_cast<DWORD>(v >> 8) << 24) | ((v & 0xFF) << 16) |
                                       (m.BuildNumber() & 0xFFFF);
  info->dwPlatformId = m.IsNT() ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
  std::string csd = Utf8ToAnsi(m.Profile().value("csd", std::string()));
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  // At most 127 bytes are copied into the zeroed array, so a longer text is cut and still ends
  // with a NUL.
  std::memcpy(info->szCSDVersion, csd.data(), std::min(csd.size(), sizeof info->szCSDVersion - 1));
  return TRUE;
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
  return CopyToBuffer(CurrentMachine().WindowsDir(), buffer, size);
}

UINT GetSystemDirectoryA(char* buffer, UINT size) {
  return CopyToBuffer(CurrentMachine().SystemDir(), buffer, size);
}

}  // namespace win
