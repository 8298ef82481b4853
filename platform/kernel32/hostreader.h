// A second reader of a file open on the machine: the host file behind a handle, for reads at
// an offset on another thread, which neither move the handle's position nor take its locks.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/host/file.h"

namespace win {

// Opens copy on the host file behind a file handle that was opened with GENERIC_READ. FALSE
// with the last error set when the handle is no such file (ERROR_INVALID_HANDLE,
// ERROR_ACCESS_DENIED) or the host refuses a second descriptor.
BOOL DuplicateForReading(HANDLE file, host::File& copy);

}  // namespace win
