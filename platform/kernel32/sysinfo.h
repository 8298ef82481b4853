// The machine's version, its Windows and system folders, the environment, the command line
// and the program file as the process sees them inside the machine.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};

using HMODULE = HANDLE;

// Low byte: major version; next byte: minor version; high word: the build number on NT,
// bit 31 set on the Windows 95 family.
DWORD GetVersion();
// Fails with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is not the structure's size.
BOOL GetVersionExA(OSVERSIONINFOA* versionInfo);
UINT GetWindowsDirectoryA(char* buffer, UINT size);
UINT GetSystemDirectoryA(char* buffer, UINT size);

// The process environment (a copy of the machine's, names without regard to case).
DWORD GetEnvironmentVariableA(const std::string& name, char* buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableA(const std::string& name, const char* value);
// Returns the size needed including the NUL; %NAME% of an unknown variable stays as written.
DWORD ExpandEnvironmentStringsA(const std::string& source, char* destination, DWORD size);

// Sets up the process's view at program start: the program file (argv[0] made absolute,
// links not resolved, reached through a drive of the machine or a CD-ROM drive mapped for
// the run), the command line (absolute host paths among the arguments reached the same
// way, and so is a file named relative to a host current folder that no drive reaches),
// and the current directory (the host's when it lies on a drive). The current
// machine must be set. Throws std::runtime_error when no drive letter is free.
void InitProcess(int argc, const char* const* argv);
const char* GetCommandLineA();
// Only the program's own module (null) is known here: ERROR_MOD_NOT_FOUND otherwise. A
// buffer too small gets the truncated name and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size);

}  // namespace win
