// File attributes and times (declared in files.h).
#include "platform/base/lasterror.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/fileobject.h"
#include "platform/kernel32/files.h"
#include "platform/machine/machine.h"

namespace win {

namespace {
BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}
}  // namespace

DWORD GetFileAttributesA(const std::string& fileName) {
  ResolvedPath r;
  if (!ResolvePathEx(fileName, r)) return INVALID_FILE_ATTRIBUTES;
  if (!r.exists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(r);
}

// Asks r.ReadOnly() but not AttributesOf, so a file's own read-only attribute does not stop the
// call and can be cleared through it.
BOOL SetFileAttributesA(const std::string& fileName, DWORD attributes) {
  if (FaultHits(FaultPoint::SetFileAttributes)) return FALSE;
  ResolvedPath r;
  if (!ResolvePathEx(fileName, r)) return FALSE;
  if (!r.exists) return Fail(ERROR_FILE_NOT_FOUND);
  if (r.ReadOnly()) return Fail(r.WriteError());
  if (r.isRoot) return Fail(ERROR_ACCESS_DENIED);
  FileTable& t = CurrentMachine().Files();
  // Bits outside kSettableAttributes are dropped without an error. An argument with none of them
  // stores 0, which AttributesOf reports as FILE_ATTRIBUTE_NORMAL for a file.
  return KeepFileState([&] { t.SetAttributes(t.Key(r.host), attributes & kSettableAttributes); });
}

// Checks no access bits, so a handle opened with desired access 0 is enough. Each of the three
// pointers may be null.
BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                 FILETIME* lastWriteTime) {
  auto f = LookupHandleAs<FileObject>(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  host::FileStatus status;
  if (f->file.Status(status) != 0) return Fail(ERROR_INVALID_HANDLE);
  // Converted even when lastWriteTime is null, because it also serves as the creation time below.
  FILETIME written = UnixToFileTime(status.writeTime);
  if (lastWriteTime) *lastWriteTime = written;
  if (lastAccessTime) *lastAccessTime = UnixToFileTime(status.accessTime);
  if (creationTime) {
    // The creation time is kept in the file table under the object's key; a file without a stored
    // one reports its last write time instead.
    auto stored = CurrentMachine().Files().Creation(f->key);
    *creationTime = stored ? TicksToFileTime(*stored) : written;
  }
  return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime) {
  if (FaultHits(FaultPoint::SetFileTime)) return FALSE;
  auto f = LookupHandleAs<FileObject>(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  // A null pointer or a zero time leaves that time unchanged.
  auto given = [](const FILETIME* ft) { return ft && (ft->dwLowDateTime || ft->dwHighDateTime); };
  timespec access{}, write{};
  if (given(lastAccessTime)) access = FileTimeToUnix(*lastAccessTime);
  if (given(lastWriteTime)) write = FileTimeToUnix(*lastWriteTime);
  // Write and access times go to the host file, the creation time to the file table. With nothing
  // given, neither is touched and the call succeeds.
  if (given(lastAccessTime) || given(lastWriteTime)) {
    // A null pointer marks the time that was not given, so setting only the write time does not
    // pass the zeroed access value on.
    if (const int error = f->file.SetTimes(given(lastAccessTime) ? &access : nullptr,
                                           given(lastWriteTime) ? &write : nullptr))
      return Fail(ErrorFromErrno(error));
  }
  if (given(creationTime))
    return KeepFileState(
        [&] { CurrentMachine().Files().SetCreation(f->key, FileTimeToTicks(*creationTime)); });
  return TRUE;
}

}  // namespace win
