// The emulation's open file (a host file with its Windows access and its entry in the
// machine's file table) and helpers the file calls share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/handles.h"
#include "platform/host/file.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/filetable.h"

namespace win {

class FileObject : public KernelObject {
 public:
  FileObject(std::shared_ptr<FileTable> table, host::File file, std::string host, std::string key,
             std::int64_t openId, DWORD access);
  ~FileObject() override;

  host::File file;
  std::string host;
  std::string key;
  DWORD access;  // GENERIC_READ / GENERIC_WRITE / DELETE bits
  bool deleteOnClose = false;
  bool isDirectory = false;
  bool archiveSet = false;  // the archive attribute was set by a write through this handle

 private:
  std::shared_ptr<FileTable> table_;
  std::int64_t openId_;
};

// The attributes of a resolved, existing object: those stored in the file table, else
// ARCHIVE for a file; DIRECTORY added for folders, READONLY for everything on a CD.
DWORD AttributesOf(const ResolvedPath& r);
// The file table key of a resolved path.
std::string KeyOf(const ResolvedPath& r);
// Runs a change of the machine's file state (the file table, its database, the table of open
// files); false with the last error set (ERROR_DISK_FULL on a full disk) when it could not
// be kept, so that no failure of the state leaves a Win32 call as an exception.
bool KeepFileState(const std::function<void()>& change);
// Maps a host error number (errno) to the Win32 error code.
DWORD ErrorFromErrno(int error);
// Access bits (GENERIC_READ / GENERIC_WRITE / DELETE) a desired access asks for.
DWORD NormalizeAccess(DWORD desired);

}  // namespace win
