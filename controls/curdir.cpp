// The process's current directory for the directory controls.
#include "controls/curdir.h"

#include "common/exception.h"
#include "common/pathstr.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/paths.h"

// Reads and changes the process-wide current directory, turning a refused change either into an
// exception that carries the system's error code or into a plain false.
std::string GetCurrentDir() {
  std::string dir;
  FillFromApi(dir, win::MAX_PATH, [](char* buffer, std::size_t size) {
    return win::GetCurrentDirectoryA(static_cast<win::DWORD>(size), buffer);
  });
  return dir;
}

void RaiseInOutError(unsigned long code) {
  std::string text = win::SystemErrorText(static_cast<win::DWORD>(code));
  if (text.empty()) text = "I/O error " + std::to_string(code);
  throw EInOutError(code, text);
}

void EnterDirectory(const std::string& dir) {
  // The error code is read straight after the failed call, since another system call in between
  // could replace it.
  if (!win::SetCurrentDirectoryA(dir)) RaiseInOutError(win::GetLastError());
}

bool TryEnterDirectory(const std::string& dir) {
  return !dir.empty() && win::SetCurrentDirectoryA(dir) != win::FALSE;
}
