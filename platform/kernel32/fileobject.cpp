/*
 * Ties an open host file to its entry in the machine's file table and gives the file calls their
 * common rules for attributes, access bits and errors. An entry is acquired before a FileObject is
 * built; the object then owns it and gives it back in its destructor. Changes to the table run
 * inside KeepFileState, which turns exceptions into last-error codes, while host errors pass
 * through ErrorFromErrno.
 */
#include "platform/kernel32/fileobject.h"

#include <cerrno>

#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/machine/machine.h"

namespace win {

// openId must come from a successful Acquire on the same table under the same key. From here on
// the destructor releases it, so the caller must not.
FileObject::FileObject(std::shared_ptr<FileTable> table, host::File file_, std::string host_,
                       std::string key_, std::int64_t openId, DWORD access_)
    : file(std::move(file_)),
      host(std::move(host_)),
      key(std::move(key_)),
      access(access_),
      table_(std::move(table)),
      openId_(openId) {}

// Must not throw, since an exception leaving a destructor ends the program; hence the catch-all.
FileObject::~FileObject() {
  try {
    if (deleteOnClose) {
      // Removal, row and entry change under one lock, so no other open that takes the lock comes
      // in between. The row is forgotten only when the host file really went, so a file that stays
      // keeps its attributes.
      table_->Locked([&] {
        if (host::RemoveFile(host) == 0) table_->Forget(key);
        table_->Release(openId_);
      });
    } else {
      table_->Release(openId_);  // giving the entry back takes no lock
    }
  } catch (...) {
    // The entry is stale now; the next check finds this process gone or the id unused.
  }
  file.Close();
}

// True means only that nothing was thrown. A change that meets a sharing violation or a host error
// reports it through a captured variable, which callers check separately. On success the last
// error is left alone.
bool KeepFileState(const std::function<void()>& change) {
  try {
    change();
    return true;
  } catch (const FileStateError& e) {
    SetLastError(e.Code());
  } catch (const std::bad_alloc&) {
    // Must stand before the std::exception handler, which would otherwise catch std::bad_alloc too
    // and report ERROR_WRITE_FAULT.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::exception&) {
    SetLastError(ERROR_WRITE_FAULT);
  }
  return false;
}

std::string KeyOf(const ResolvedPath& r) {
  return CurrentMachine().Files().Key(r.host);
}

DWORD AttributesOf(const ResolvedPath& r) {
  DWORD attributes = 0;
  if (!r.isRoot) {
    auto stored = CurrentMachine().Files().Attributes(KeyOf(r));
    // A stored 0 differs from no stored value: a file with 0 ends as FILE_ATTRIBUTE_NORMAL below,
    // a file without a row as FILE_ATTRIBUTE_ARCHIVE.
    attributes = stored ? *stored : (r.isDir ? 0 : FILE_ATTRIBUTE_ARCHIVE);
  }
  if (r.isDir) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (r.drive && r.drive->type == DRIVE_CDROM && !r.isRoot) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
      return ERROR_WRITE_FAULT;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// Reduces specific and generic rights to the three bits that the other calls test.
// FILE_APPEND_DATA | DELETE gives GENERIC_WRITE | DELETE, so appending counts as full writing.
// Rights not listed are dropped, and a request with only such rights gives 0.
DWORD NormalizeAccess(DWORD desired) {
  DWORD access = 0;
  if (desired & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) access |= GENERIC_READ;
  if (desired & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
    access |= GENERIC_WRITE;
  if (desired & (DELETE | GENERIC_ALL)) access |= DELETE;
  return access;
}

}  // namespace win
