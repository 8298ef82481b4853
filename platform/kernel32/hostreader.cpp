/*
 * Checks that a handle names a file opened for reading, not a folder, then duplicates its host
 * file into the caller's object.
 */
#include "platform/kernel32/hostreader.h"

#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/fileobject.h"

namespace win {

BOOL DuplicateForReading(HANDLE file, host::File& copy) {
  const auto f = LookupHandleAs<FileObject>(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(f->access & GENERIC_READ) || f->isDirectory) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Zero means success; another value is treated as an errno.
  if (const int error = f->file.Duplicate(copy)) {
    SetLastError(ErrorFromErrno(error));
    return FALSE;
  }
  return TRUE;
}

}  // namespace win
