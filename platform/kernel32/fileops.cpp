// Deleting, moving and copying files (declared in files.h).
#include <cerrno>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/fileobject.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/names.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Compares drives by pointer when at least one path has a drive, so a path with a drive and one
// without are on different volumes. Two paths without a drive are compared by their root names.
bool SameVolume(const ResolvedPath& a, const ResolvedPath& b) {
  if (a.drive || b.drive) return a.drive == b.drive;
  return NamesEqual(a.full.root, b.full.root);
}

// Copies a host file's bytes and modes to a new host path; false with the last error set.
bool CopyHostFile(const std::string& from, const std::string& to) {
  // A default OpenMode serves for reading the source.
  host::File in, out;
  if (const int error = in.Open(from, host::OpenMode())) return Fail(ErrorFromErrno(error));
  host::OpenMode create;
  create.access = host::Access::kWrite;
  // Exclusive creation makes the target this call's own file, which is why the cleanup below may
  // remove it. It also means that a caller replacing a file has to remove the old one first.
  create.create = create.exclusive = true;
  if (const int error = out.Open(to, create)) return Fail(ErrorFromErrno(error));
  // Copies in blocks of 65536 bytes. With full reads, a file of 150000 bytes takes blocks of
  // 65536, 65536 and 18928, and a further read of 0 bytes ends the loop with error still 0.
  std::vector<char> buffer(1 << 16);
  int error = 0;
  for (;;) {
    std::size_t n = 0, written = 0;
    if ((error = in.Read(buffer.data(), buffer.size(), n)) != 0 || n == 0) break;
    if ((error = out.Write(buffer.data(), n, written)) != 0) break;
    // A short write without an error number would leave a hole in the copy, so it counts as EIO
    // and ends as ERROR_WRITE_FAULT.
    if (written != n) {
      error = EIO;
      break;
    }
  }
  host::FileStatus status;
  // Set after the last write, because writing moves the target's write time. Times that cannot be
  // read or set do not fail the copy.
  if (error == 0 && in.Status(status) == 0) out.SetTimes(&status.accessTime, &status.writeTime);
  in.Close();
  out.Close();
  if (error != 0) {
    host::RemoveFile(to);
    return Fail(error == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
  }
  return true;
}

}  // namespace

// Checks the path and attributes first, then claims the file in the file table and removes the
// host file under the table's lock. The outcome comes back in error and removed, since
// KeepFileState reports only exceptions.
BOOL DeleteFileA(const std::string& fileName) {
  if (FaultHits(FaultPoint::DeleteFile)) return FALSE;
  ResolvedPath r;
  if (!ResolvePathEx(fileName, r)) return FALSE;
  if (!r.exists) return Fail(ERROR_FILE_NOT_FOUND);
  if (r.isDir) return Fail(ERROR_ACCESS_DENIED);
  if (r.ReadOnly()) return Fail(r.WriteError());
  if (AttributesOf(r) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  FileTable& t = CurrentMachine().Files();
  std::string key = t.Key(r.host);
  DWORD error = ERROR_SUCCESS;
  bool removed = false;
  const bool kept = KeepFileState([&] {
    t.Locked([&] {
      // Deleting opens the file for DELETE: every holder must share deletion.
      std::int64_t id =
          t.Acquire(key, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
      // An id of 0 means that another open of this file does not allow deletion. There is no entry
      // to release in that case.
      if (id == 0) {
        error = ERROR_SHARING_VIOLATION;
        return;
      }
      if (const int hostError = host::RemoveFile(r.host))
        error = ErrorFromErrno(hostError);
      else
        removed = true;
      // The entry is given back whether or not the host removal worked; otherwise the failed
      // delete would keep blocking later opens.
      t.Release(id);
      if (removed) t.Forget(key);
    });
  });
  // Once the host file is gone the delete happened: a row that could not be dropped with it
  // is replaced by whatever file takes the name next.
  if (!kept && !removed) return FALSE;
  if (error != ERROR_SUCCESS) return Fail(error);
  return TRUE;
}

// Runs in three stages: checks that change nothing, claims on both names under the table's lock,
// then a rename on the same volume or copy and delete across volumes. The file table follows only
// after the host work succeeded.
BOOL MoveFileNow(const std::string& existingFileName, const std::string& newFileName, DWORD flags) {
  if (FaultHits(FaultPoint::MoveFile)) return FALSE;
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_INVALID_PARAMETER);
  ResolvedPath src, dst;
  if (!ResolvePathEx(existingFileName, src)) return FALSE;
  if (!src.exists) return Fail(ERROR_FILE_NOT_FOUND);
  if (!ResolvePathEx(newFileName, dst)) return FALSE;
  if (src.isRoot || dst.isRoot) return Fail(ERROR_ACCESS_DENIED);
  if (src.ReadOnly()) return Fail(src.WriteError());
  if (dst.ReadOnly()) return Fail(dst.WriteError());
  // Both names can lead to the same host object, as when only the case changes. This is not a
  // replacement, so MOVEFILE_REPLACE_EXISTING is not needed.
  bool sameObject = dst.exists && dst.host == src.host;
  // dst.host holds the spelling found on the host, so renaming to it would change nothing. Moving
  // "a.txt" to "A.TXT" therefore takes the parent folder and the last part as the caller typed it.
  std::string target =
      sameObject ? dst.hostParent + "/" + AnsiToUtf8(dst.full.parts.back()) : dst.host;
  if (dst.exists && !sameObject) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    // Replacing works from file to file only; a folder on either side is refused even with
    // MOVEFILE_REPLACE_EXISTING.
    if (dst.isDir || src.isDir) return Fail(ERROR_ACCESS_DENIED);
    if (AttributesOf(dst) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  }
  bool sameVolume = SameVolume(src, dst);
  // A folder never crosses volumes, whatever the flags say, because CopyHostFile copies a single
  // file.
  if (!sameVolume && (src.isDir || !(flags & MOVEFILE_COPY_ALLOWED)))
    return Fail(ERROR_NOT_SAME_DEVICE);
  FileTable& t = CurrentMachine().Files();
  std::string srcKey = t.Key(src.host), dstKey = t.Key(target);
  if (src.isDir) {
    // A folder cannot move into itself. The added slash keeps siblings apart: with source key
    // "x/a", the target "x/a/b" is refused but "x/ab" is not.
    if (dstKey.compare(0, srcKey.size() + 1, srcKey + "/") == 0) return Fail(ERROR_ACCESS_DENIED);
    // The claim below covers the folder's own key only, so open files inside it need this separate
    // check.
    if (t.AnyOpenBelow(srcKey)) return Fail(ERROR_ACCESS_DENIED);
  }
  DWORD error = ERROR_SUCCESS;
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const bool kept = KeepFileState([&] {
    t.Locked([&] {
      std::int64_t srcId = t.Acquire(srcKey, DELETE, shareAll);
      std::int64_t dstId = 0;
      // The destination is claimed only when it is another existing object and the source claim
      // succeeded. For the same object a second claim would be on the file already held.
      if (srcId != 0 && dst.exists && !sameObject) dstId = t.Acquire(dstKey, DELETE, shareAll);
      if (srcId == 0 || (dst.exists && !sameObject && dstId == 0)) {
        error = ERROR_SHARING_VIOLATION;
      } else if (sameVolume) {
        if (const int hostError = host::Rename(src.host, target)) error = ErrorFromErrno(hostError);
      } else {
        // CopyHostFile creates its target exclusively, so a file being replaced has to go first.
        if (dst.exists) host::RemoveFile(target);
        if (!CopyHostFile(src.host, target)) {
          // CopyHostFile returns false with the last error set; it is saved here because the calls
          // that follow may change it.
          error = GetLastError();
        } else if (!KeepFileState([&] { t.CopyState(srcKey, dstKey); })) {
          error = GetLastError();
          host::RemoveFile(target);  // the copy without its attributes is not the file
        } else {
          // The source goes last, once bytes and stored state are both at the target, so a failed
          // copy leaves it in place.
          host::RemoveFile(src.host);
        }
      }
      if (srcId) t.Release(srcId);
      if (dstId) t.Release(dstId);
      if (error == ERROR_SUCCESS) t.Rename(srcKey, dstKey);
    });
  });
  if (!kept) return FALSE;
  if (error != ERROR_SUCCESS) return Fail(error);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Passes no MOVEFILE_REPLACE_EXISTING, so an existing destination that is another object fails.
BOOL MoveFileA(const std::string& existingFileName, const std::string& newFileName) {
  return MoveFileNow(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

// Built on the public calls rather than CopyHostFile, so share modes, access checks and injected
// faults apply to each step. One copy counts once for CopyFile and also for CreateFile, ReadFile,
// WriteFile and the others it reaches.
BOOL CopyFileA(const std::string& existingFileName, const std::string& newFileName,
               BOOL failIfExists) {
  if (FaultHits(FaultPoint::CopyFile)) return FALSE;
  DWORD attributes = GetFileAttributesA(existingFileName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(ERROR_ACCESS_DENIED);
  // Opened before the destination and without write sharing. Copying a file onto itself thus ends
  // in a sharing violation before CREATE_ALWAYS can empty it.
  HANDLE in =
      CreateFileA(existingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  // Creation and writing add the archive attribute to the destination, so the source's own set is
  // kept here and applied at the end.
  DWORD keep = attributes & kSettableAttributes;
  // The read-only attribute is withheld until the copy is complete, because DeleteFileA refuses a
  // read-only file and could not clean up after a failure.
  HANDLE out =
      CreateFileA(newFileName, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                  keep & ~FILE_ATTRIBUTE_READONLY, 0);
  if (out == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    CloseHandle(in);
    return Fail(error);
  }
  std::vector<char> buffer(1 << 16);
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      error = GetLastError();
      break;
    }
    if (got == 0) break;
    if (!WriteFile(out, buffer.data(), got, &put, nullptr)) {
      error = GetLastError();
      break;
    }
  }
  FILETIME written;
  // Set after the last WriteFile, which would move the time again, and before the handle is
  // closed.
  if (error == ERROR_SUCCESS && GetFileTime(in, nullptr, nullptr, &written))
    SetFileTime(out, nullptr, nullptr, &written);
  // Both handles must be closed before the cleanup: the destination was opened with share mode 0,
  // so DeleteFileA would meet a sharing violation.
  CloseHandle(in);
  CloseHandle(out);
  if (error != ERROR_SUCCESS) {
    DeleteFileA(newFileName);
    // Sets the saved error again, since closing and deleting may have replaced it.
    return Fail(error);
  }
  // The copy carries the source's attributes, read-only included (as Windows copies from a CD).
  SetFileAttributesA(newFileName, keep == 0 ? FILE_ATTRIBUTE_NORMAL : keep);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
