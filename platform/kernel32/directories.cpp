// Creating and removing folders (declared in files.h).
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/fileobject.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/names.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {
BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// True when the full path is the folder or lies inside it.
bool Within(const std::string& path, const std::string& folder) {
  if (path.size() < folder.size() || !NamesEqual(path.substr(0, folder.size()), folder))
    return false;
  return path.size() == folder.size() || path[folder.size()] == '\\';
}
}  // namespace

BOOL CreateDirectoryA(const std::string& pathName, void* /*securityAttributes*/) {
  if (FaultHits(FaultPoint::CreateDirectory)) return FALSE;
  ResolvedPath r;
  if (!ResolvePathEx(pathName, r)) return FALSE;
  if (r.exists) return Fail(ERROR_ALREADY_EXISTS);
  if (r.ReadOnly()) return Fail(r.WriteError());
  if (const int error = host::MakeFolder(r.host)) return Fail(ErrorFromErrno(error));
  FileTable& t = CurrentMachine().Files();
  std::string key = t.Key(r.host);
  if (!KeepFileState([&] {
        t.Locked([&] {
          t.Forget(key);  // whatever a removed folder of that name left behind
          t.SetNew(key, std::nullopt, FileTimeToTicks(CurrentFileTime()));
        });
      })) {
    const DWORD error = GetLastError();
    host::RemoveFolder(r.host);  // a folder without its state is not made
    return Fail(error);
  }
  return TRUE;
}

BOOL RemoveDirectoryA(const std::string& pathName) {
  if (FaultHits(FaultPoint::RemoveDirectory)) return FALSE;
  ResolvedPath r;
  if (!ResolvePathEx(pathName, r)) return FALSE;
  if (!r.exists) return Fail(ERROR_FILE_NOT_FOUND);
  if (!r.isDir) return Fail(ERROR_DIRECTORY);
  if (r.isRoot) return Fail(ERROR_ACCESS_DENIED);
  if (r.ReadOnly()) return Fail(r.WriteError());
  if (AttributesOf(r) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  // The process's current directory is held open, as Windows holds it.
  if (Within(CurrentMachine().Process().currentDir, r.full.Text()))
    return Fail(ERROR_SHARING_VIOLATION);
  FileTable& t = CurrentMachine().Files();
  std::string key = t.Key(r.host);
  if (const int error = host::RemoveFolder(r.host)) return Fail(ErrorFromErrno(error));
  // The folder is gone: a row that cannot be dropped now is replaced when the name is made again.
  KeepFileState([&] { t.Forget(key); });
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
