/*
 * Opens files and works on them through handles: reading, writing, seeking, sizing, flushing and
 * closing. An open resolves the path, checks disposition and attributes, claims the file in the
 * machine's shared file table, opens the host file and wraps both in a FileObject behind a handle.
 * Later calls look that object up and test the access it was opened with, not the host's rights.
 * Closing the handle drops the object, whose destructor gives the claim back.
 */
#include "platform/kernel32/files.h"

#include <cerrno>
#include <utility>

#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/fileobject.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

HANDLE FailHandle(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// The shared pointer keeps the object alive for the length of the call, even if its handle is
// closed meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto file = LookupHandleAs<FileObject>(h);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// CreateFileA; creation (may be null: the current time) is a new file's creation time.
HANDLE OpenOrCreate(const std::string& fileName, DWORD desiredAccess, DWORD shareMode,
                    DWORD disposition, DWORD flags, const FILETIME* creation) {
  // Counted before any argument is checked, so calls that would fail anyway also use up a place in
  // the count.
  if (FaultHits(FaultPoint::CreateFile)) return INVALID_HANDLE_VALUE;
  // The five dispositions are consecutive, from CREATE_NEW (1) to TRUNCATE_EXISTING (5), so a
  // range check covers them.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
    return FailHandle(ERROR_INVALID_PARAMETER);
  ResolvedPath r;
  if (!ResolvePathEx(fileName, r)) return INVALID_HANDLE_VALUE;
  Machine& m = CurrentMachine();
  DWORD access = NormalizeAccess(desiredAccess);
  if (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))
    return FailHandle(ERROR_INVALID_PARAMETER);
  bool isDir = r.exists && r.isDir;
  if (isDir && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) return FailHandle(ERROR_ACCESS_DENIED);
  if (isDir && disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS)
    return FailHandle(ERROR_ACCESS_DENIED);
  // At most one of creates and truncates is true. CREATE_ALWAYS creates a missing file and
  // truncates an existing one; OPEN_ALWAYS creates a missing file and leaves an existing one as it
  // is.
  bool creates = !r.exists && (disposition == CREATE_NEW || disposition == CREATE_ALWAYS ||
                               disposition == OPEN_ALWAYS);
  bool truncates = r.exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  if (r.exists && disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
  if (!r.exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING))
    return FailHandle(ERROR_FILE_NOT_FOUND);
  // A read-only place refuses creating and emptying as well, even when the caller asked for read
  // access only.
  if (r.ReadOnly() && ((access & (GENERIC_WRITE | DELETE)) || creates || truncates))
    return FailHandle(r.WriteError());
  if (r.exists && !isDir) {
    DWORD attrs = AttributesOf(r);
    // A read-only file refuses writing and deletion, whoever the host user is.
    if ((attrs & FILE_ATTRIBUTE_READONLY) && ((access & (GENERIC_WRITE | DELETE)) || truncates))
      return FailHandle(ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS over a hidden or system file must ask for those attributes (as Windows).
    if (disposition == CREATE_ALWAYS &&
        (attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) &
            ~(flags & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
      return FailHandle(ERROR_ACCESS_DENIED);
  }
  // Shared ownership, because the FileObject needs the table in its destructor to give its entry
  // back.
  auto table = m.SharedFiles();
  std::string key = table->Key(r.host);
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<FileObject> object;
  const bool kept = KeepFileState([&] {
    table->Locked([&] {
      // Emptying a file counts as writing towards other holders. CREATE_ALWAYS with GENERIC_READ
      // claims read and write here, yet the object keeps only GENERIC_READ, so WriteFile on that
      // handle is refused.
      std::int64_t id = table->Acquire(key, access | (truncates ? GENERIC_WRITE : 0), shareMode);
      if (id == 0) {
        error = ERROR_SHARING_VIOLATION;
        return;
      }
      host::OpenMode mode;
      if (isDir) {
        mode.folder = true;
      } else {
        // Creating or emptying needs a writable host file even when the handle itself may only
        // read.
        if ((access & GENERIC_WRITE) || creates || truncates)
          mode.access = host::Access::kReadWrite;
        // Existence was checked before the lock was taken. Exclusive creation makes the open fail
        // if a file has appeared under the name since.
        mode.create = mode.exclusive = creates;
        mode.truncate = truncates;
      }
      host::File file;
      if (const int hostError = file.Open(r.host, mode)) {
        error = ErrorFromErrno(hostError);
        // No FileObject exists yet whose destructor would release the entry, so it is given back
        // by hand. After the next statement the object does it.
        table->Release(id);
        return;
      }
      object = std::make_shared<FileObject>(table, std::move(file), r.host, key, id, access);
      object->isDirectory = isDir;
      object->deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
      if (creates || disposition == CREATE_ALWAYS) {
        // A new file gets the caller's attributes and always the archive attribute.
        const DWORD attributes = (flags & kSettableAttributes) | FILE_ATTRIBUTE_ARCHIVE;
        if (creates)
          table->SetNew(key, attributes, FileTimeToTicks(creation ? *creation : CurrentFileTime()));
        else
          table->SetAttributes(key, attributes);
        // The attribute is already stored, so WriteFile need not look it up for this handle.
        object->archiveSet = true;
      }
    });
  });
  if (!kept) {
    // The state of the file could not be kept (a full disk): a file made here goes again.
    error = GetLastError();
    // The host file is closed before it is removed, and only a file made by this call is removed.
    // Dropping the object then releases its entry.
    if (object) {
      object->file.Close();
      if (creates) host::RemoveFile(r.host);
      object.reset();
    }
  }
  if (!object) return FailHandle(error);
  // r.exists still tells the state before the open, so a file just created by OPEN_ALWAYS gives
  // ERROR_SUCCESS.
  SetLastError(r.exists && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return AddHandle(object);
}

}  // namespace

HANDLE CreateFileA(const std::string& fileName, DWORD desiredAccess, DWORD shareMode,
                   void* /*securityAttributes*/, DWORD disposition, DWORD flags,
                   HANDLE /*templateFile*/) {
  return OpenOrCreate(fileName, desiredAccess, shareMode, disposition, flags, nullptr);
}

HANDLE CreateNewFileA(const std::string& fileName, DWORD desiredAccess, DWORD shareMode,
                      DWORD flags, const FILETIME& creationTime) {
  return OpenOrCreate(fileName, desiredAccess, shareMode, CREATE_NEW, flags, &creationTime);
}

// Gathers short host reads until the buffer is full or the file ends. With 100 bytes left, a
// request for 4096 succeeds with 100, and the next one succeeds with 0.
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* bytesRead, void* /*overlapped*/) {
  if (bytesRead) *bytesRead = 0;
  if (FaultHits(FaultPoint::ReadFile)) return FALSE;
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_READ) || f->isDirectory) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  while (done < toRead) {
    std::size_t n = 0;
    if (f->file.Read(static_cast<char*>(buffer) + done, toRead - done, n) != 0)
      return Fail(ERROR_READ_FAULT);
    if (n == 0) break;  // the end of the file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (bytesRead) *bytesRead = done;
  return TRUE;
}

// Goes on after short host writes until all bytes are out. The first write through a handle also
// marks the file for backup in the file table.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* bytesWritten,
               void* /*overlapped*/) {
  if (bytesWritten) *bytesWritten = 0;
  if (FaultHits(FaultPoint::WriteFile)) return FALSE;
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE) || f->isDirectory) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  while (done < toWrite) {
    std::size_t n = 0;
    if (const int error =
            f->file.Write(static_cast<const char*>(buffer) + done, toWrite - done, n)) {
      // Reports the part that did get out: if 4096 of 10000 bytes were taken before the disk
      // filled up, the caller sees 4096 and ERROR_DISK_FULL.
      if (bytesWritten) *bytesWritten = done;
      return Fail(error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    }
    done += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = done;
  if (!f->archiveSet && toWrite > 0) {
    // A changed file is marked for backup.
    FileTable& t = CurrentMachine().Files();
    if (!KeepFileState([&] {
          // A file without a stored value already counts as having the archive attribute, as in
          // AttributesOf, so no row is written for it.
          DWORD attrs = t.Attributes(f->key).value_or(FILE_ATTRIBUTE_ARCHIVE);
          if (!(attrs & FILE_ATTRIBUTE_ARCHIVE))
            t.SetAttributes(f->key, attrs | FILE_ATTRIBUTE_ARCHIVE);
        }))
      return FALSE;
    // Set only after the mark was kept, so a failed one is tried again by the next write.
    f->archiveSet = true;
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  auto f = FileOf(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  // Joins two 32-bit halves into a signed offset: high -1 and low -16 give -16, high 1 and low 0
  // give 4294967296. The cast to DWORD stops a low half with its top bit set from spreading over
  // the high half. Without a high part, distance is itself signed.
  std::int64_t offset =
      distanceHigh ? static_cast<std::int64_t>((static_cast<std::uint64_t>(*distanceHigh) << 32) |
                                               static_cast<DWORD>(distance))
                   : distance;
  std::int64_t base = 0;
  if (method == FILE_CURRENT) {
    // Moving by 0 from the current place changes nothing and returns the position in base.
    f->file.Seek(0, host::Whence::kCurrent, base);
  } else if (method == FILE_END) {
    host::FileStatus status;
    base = f->file.Status(status) == 0 ? status.size : 0;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The target is worked out here and checked before the host seek, so a negative one leaves the
  // position as it was. Going past the end of the file is not refused here.
  std::int64_t target = base + offset;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  std::int64_t position = 0;
  if (f->file.Seek(target, host::Whence::kBegin, position) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The high half goes back through the caller's variable: position 4294967301 gives high 1 and a
  // return value of 5.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(target >> 32);
  // A position whose low part is 0xFFFFFFFF is told apart by the cleared last error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  auto f = FileOf(file);
  if (!f) return INVALID_FILE_SIZE;
  host::FileStatus status;
  if (f->file.Status(status) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // A folder opened with FILE_FLAG_BACKUP_SEMANTICS reports size 0 instead of the host's figure
  // for it.
  std::uint64_t size = f->isDirectory ? 0 : static_cast<std::uint64_t>(status.size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // Cleared because a file whose low size half is 0xFFFFFFFF returns the same value as
  // INVALID_FILE_SIZE; the last error tells the two apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFF);
}

// Makes the current position the file's length, so callers place it with SetFilePointer first:
// moving to 100 and calling this leaves 100 bytes.
BOOL SetEndOfFile(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  std::int64_t pos = 0;
  if (const int error = f->file.Seek(0, host::Whence::kCurrent, pos))
    return Fail(ErrorFromErrno(error));
  if (const int error = f->file.Truncate(pos)) return Fail(ErrorFromErrno(error));
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  f->file.Sync();
  return TRUE;
}

// Takes the handle out of the handle table. A FileObject is destroyed, with any delete on close,
// when its last shared pointer goes, which may be one held by a call still running.
BOOL CloseHandle(HANDLE object) {
  if (!RemoveHandle(object)) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

UINT SetErrorMode(UINT mode) {
  // A reference into the current process's state, so the assignment below changes the mode itself.
  UINT& current = CurrentMachine().Process().errorMode;
  UINT previous = current;
  current = mode;
  return previous;
}

}  // namespace win
