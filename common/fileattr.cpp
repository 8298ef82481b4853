/*
 * Answers what a path names from its Win32 file attributes. IsExistingDir and IsExistingPath go
 * through QueryPathAttributes, which adjusts the path and silences critical-error boxes for the
 * call, while IsExistingFile asks directly.
 */
#include "common/fileattr.h"

#include "common/pathstr.h"
#include "platform/base/charwalk.h"
#include "platform/kernel32/files.h"

using namespace win;

namespace {

// Sets the process error mode for the guard's lifetime and puts the previous one back.
class TErrorModeGuard {
 public:
  explicit TErrorModeGuard(UINT mode) : previous_(SetErrorMode(mode)) {}
  TErrorModeGuard(const TErrorModeGuard&) = delete;
  TErrorModeGuard& operator=(const TErrorModeGuard&) = delete;
  ~TErrorModeGuard() { SetErrorMode(previous_); }

 private:
  UINT previous_;
};

}  // namespace

std::uint32_t QueryPathAttributes(const std::string& path) {
  std::size_t n = path.size();
  bool driveRoot = n >= 2 && path[n - 2] == ':' && win::EndsWithChar936(path, '\\');
  std::string name = driveRoot ? path : StripPathSep(path);
  TErrorModeGuard mode(SEM_FAILCRITICALERRORS);
  return GetFileAttributesA(name);
}

bool IsExistingDir(const std::string& path) {
  // The failure value 0xFFFFFFFF reads as -1 when signed. The sign test must reject it, since its
  // directory bit is set too.
  auto attributes = static_cast<std::int32_t>(QueryPathAttributes(path));
  return attributes >= 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingPath(const std::string& path) {
  return static_cast<std::int32_t>(QueryPathAttributes(path)) >= 0;
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
