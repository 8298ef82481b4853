/*
 * Answers version and rights questions through Win32. The shell flag is cached for the process;
 * the NT and rights tests ask again at each call.
 */
#include "common/platformfunc.h"

#include <optional>

#include "platform/advapi32/services.h"
#include "platform/kernel32/sysinfo.h"

using namespace win;

namespace {

std::optional<bool>& NewShellFlag() {
  static std::optional<bool> flag;
  return flag;
}

}  // namespace

void InitNewShellFlag() {
  // The low byte is the major version: 3.51 gives 3 and fails, 4.0 gives 4 and passes.
  NewShellFlag() = (GetVersion() & 0xFF) > 3;
}

bool HasNewShell() {
  if (!NewShellFlag()) InitNewShellFlag();
  return *NewShellFlag();
}

bool RunningOnNT() {
  OSVERSIONINFOA info{};
  // GetVersionExA fails unless the size is set beforehand.
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool HasAdminRights() {
  if (!RunningOnNT()) return true;
  // GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE: only an administrator gets all three.
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, 0xE0000000u);
  if (!manager) return false;
  CloseServiceHandle(manager);
  return true;
}
