// The module table of the process: loaded host shared objects with their reference counts
// and the open-file entries that keep their files from being deleted.
#include "platform/kernel32/library.h"

#include <strings.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/host/filehead.h"
#include "platform/host/sharedobject.h"
#include "platform/kernel32/hostrun.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/filetable.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

// A loaded shared object and the file table entry that holds its file open.
class Module {
 public:
  Module(std::unique_ptr<host::SharedObject> object, std::string host,
         std::shared_ptr<FileTable> files, std::int64_t openId)
      : object_(std::move(object)),
        host_(std::move(host)),
        files_(std::move(files)),
        openId_(openId) {}
  ~Module() {
    object_.reset();  // unloaded before its file is let go
    if (openId_ != 0) files_->Release(openId_);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const host::SharedObject& Object() const { return *object_; }
  const std::string& Host() const { return host_; }
  int references = 1;

 private:
  std::unique_ptr<host::SharedObject> object_;
  std::string host_;
  std::shared_ptr<FileTable> files_;
  std::int64_t openId_;
};

struct ModuleTable {
  std::mutex mutex;
  std::map<HMODULE, std::unique_ptr<Module>> modules;
  HMODULE next = 0x10000000;  // handles look like the load addresses Windows hands out
};

ModuleTable& Modules() {
  static ModuleTable table;
  return table;
}

HMODULE FailModule(DWORD code) {
  SetLastError(code);
  return 0;
}

bool HasFolderPart(const std::string& name) {
  return FindLastCharOf936(name, "\\/:") != std::string::npos;
}

// ".dll" for a name without extension; a trailing dot stands for "no extension".
std::string WithDefaultExtension(std::string name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t separator = FindLastCharOf936(name, "\\/:");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    return name + ".dll";
  if (dot + 1 == name.size()) name.pop_back();
  return name;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = FindLastCharOf936(path, "\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folders searched for a bare name, in order.
std::vector<std::string> SearchFolders() {
  Machine& m = CurrentMachine();
  std::vector<std::string> folders;
  if (!m.Process().moduleFileName.empty()) folders.push_back(ParentOf(m.Process().moduleFileName));
  folders.push_back(m.Process().currentDir);
  folders.push_back(m.SystemDir());
  folders.push_back(m.WindowsDir());
  for (const auto& [name, value] : m.Process().environment) {
    if (strcasecmp(name.c_str(), "PATH") != 0) continue;
    std::size_t start = 0;
    while (start <= value.size()) {
      const std::size_t end = std::min(value.find(';', start), value.size());
      if (end > start) folders.push_back(value.substr(start, end - start));
      start = end + 1;
    }
  }
  return folders;
}

// Resolves one candidate path: true with the host path of an existing file; false with the
// error (ERROR_MOD_NOT_FOUND when nothing is there).
bool ResolveFile(const std::string& path, std::string& host, DWORD& error) {
  ResolvedPath resolved;
  if (!ResolvePathEx(path, resolved)) {
    error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
        error == ERROR_BAD_NETPATH)
      error = ERROR_MOD_NOT_FOUND;
    return false;
  }
  if (!resolved.exists) {
    error = ERROR_MOD_NOT_FOUND;
    return false;
  }
  if (resolved.isDir) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  host = resolved.host;
  return true;
}

bool FindLibrary(const std::string& name, std::string& host, DWORD& error) {
  if (HasFolderPart(name)) return ResolveFile(name, host, error);
  for (std::string folder : SearchFolders()) {
    if (folder.empty()) continue;
    if (!EndsWithChar936(folder, '\\')) folder += '\\';
    DWORD ignored = 0;
    if (ResolveFile(folder + name, host, ignored)) return true;
  }
  error = ERROR_MOD_NOT_FOUND;
  return false;
}

}  // namespace

bool FindLibraryFile(const char* fileName, std::string& host, DWORD& error) {
  if (fileName == nullptr) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  if (*fileName == '\0') {
    error = ERROR_MOD_NOT_FOUND;
    return false;
  }
  if (!FindLibrary(WithDefaultExtension(fileName), host, error)) return false;
  // A PE library, and anything else that is not an ELF object, is no library of this host.
  if (!host::IsElfHead(host::FileHead(host, 4))) {
    error = ERROR_BAD_EXE_FORMAT;
    return false;
  }
  return true;
}

DWORD LibraryLoadError(bool needsMissingLibrary) {
  return needsMissingLibrary ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
}

HMODULE LoadLibraryA(const char* fileName) {
  std::string host;
  DWORD error = ERROR_SUCCESS;
  if (!FindLibraryFile(fileName, host, error) || !MayLoadLibraryHere(error))
    return FailModule(error);

  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (auto& [handle, module] : table.modules) {
    if (module->Host() == host) {
      ++module->references;
      SetLastError(ERROR_SUCCESS);
      return handle;
    }
  }
  std::shared_ptr<FileTable> files = CurrentMachine().SharedFiles();
  const std::int64_t openId = files->Acquire(files->Key(host), GENERIC_READ, FILE_SHARE_READ);
  if (openId == 0) return FailModule(ERROR_SHARING_VIOLATION);
  std::string message;
  std::unique_ptr<host::SharedObject> object = host::SharedObject::Load(host, message);
  if (!object) {
    files->Release(openId);
    return FailModule(LibraryLoadError(host::SharedObject::NeedsMissingLibrary(message)));
  }
  const HMODULE handle = table.next;
  table.next += 0x10000;
  table.modules[handle] =
      std::make_unique<Module>(std::move(object), host, std::move(files), openId);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto it = table.modules.find(module);
  if (it == table.modules.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // An ordinal (a value below 0x10000 in place of the name) names nothing in a shared object.
  if (procName == nullptr || reinterpret_cast<std::uintptr_t>(procName) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // Names found only in the libraries the object depends on do not count.
  void* symbol = it->second->Object().OwnSymbol(procName);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  std::unique_ptr<Module> unloaded;  // unloaded outside the lock
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto it = table.modules.find(module);
  if (it == table.modules.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--it->second->references == 0) {
    unloaded = std::move(it->second);
    table.modules.erase(it);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
