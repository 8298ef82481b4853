// The failure of the machine's file state to keep a change, with the Win32 error that the
// file call that made the change reports (ERROR_DISK_FULL when the disk is full).
#pragma once

#include <stdexcept>
#include <string>

#include "platform/base/wintypes.h"

namespace win {

class FileStateError : public std::runtime_error {
 public:
  FileStateError(const std::string& message, DWORD code)
      : std::runtime_error(message), code_(code) {}
  DWORD Code() const { return code_; }

 private:
  DWORD code_;
};

}  // namespace win
