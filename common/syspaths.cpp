/*
 * Fetches environment values and system paths. Calls that report a needed size run through
 * FillFromApi, which enlarges the buffer until the value fits; the two directory calls use a fixed
 * buffer. TempDirPath combines these with the directory test.
 */
#include "common/syspaths.h"

#include "common/fileattr.h"
#include "common/pathstr.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/sysinfo.h"

using namespace win;

std::string ReadEnvVar(const std::string& name) {
  std::string value;
  // The result can be ignored because a failed fill leaves the value empty.
  FillFromApi(value, 255, [&](char* buffer, std::size_t size) {
    return GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(size));
  });
  return value;
}

std::string ShortPathOf(const std::string& path) {
  std::string shortPath;
  if (!FillFromApi(shortPath, MAX_PATH, [&](char* buffer, std::size_t size) {
        return GetShortPathNameA(path, buffer, static_cast<DWORD>(size));
      }))
    return path;
  return shortPath;
}

std::string FullPathOf(const std::string& path) {
  std::string full;
  if (!FillFromApi(full, MAX_PATH, [&](char* buffer, std::size_t size) {
        return GetFullPathNameA(path, static_cast<DWORD>(size), buffer, nullptr);
      }))
    return path;
  return full;
}

std::string WindowsDirPath() {
  // Zeroed, so a call that writes nothing yields "".
  char buffer[MAX_PATH + 1] = {};
  GetWindowsDirectoryA(buffer, MAX_PATH);
  return buffer;
}

std::string SystemDirPath() {
  char buffer[MAX_PATH + 1] = {};
  GetSystemDirectoryA(buffer, MAX_PATH);
  return buffer;
}

std::string TempDirPath() {
  std::string dir = ReadEnvVar("TMP");
  if (dir.empty() || !IsExistingDir(dir)) {
    dir = ReadEnvVar("TEMP");
    if (dir.empty() || !IsExistingDir(dir)) dir = WindowsDirPath();
  }
  // A relative TMP such as work, with C:\data current, becomes C:\data\work\.
  return AppendPathSep(FullPathOf(dir));
}
