#include "platform/advapi32/registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/advapi32/registry_store.h"
#include "platform/base/charwalk.h"
#include "platform/machine/ballast.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

using regdb::KeyId;
using regdb::RegistryStore;

constexpr size_t kMaxKeyNameLength = 255;      // one path component
constexpr size_t kMaxValueNameLength = 16383;  // Windows NT's limit
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK |
                                0x00010000 /* DELETE */ | 0x00040000 /* WRITE_DAC */ |
                                0x00080000 /* WRITE_OWNER */;

// The generic rights, as the file calls name them.
constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericExecute = 0x20000000u;
constexpr REGSAM kGenericAll = 0x10000000u;

int systemAccessDepth = 0;

LONG Code(DWORD error) {
  return static_cast<LONG>(error);
}

// The key a handle stands for.
struct OpenKey {
  KeyId id = 0;
  REGSAM access = 0;
  bool machineHive = false;  // below HKEY_LOCAL_MACHINE (HKEY_CLASSES_ROOT too)
};

// The process's connection to the machine's registry and its table of open keys. The
// connection follows the current machine: a test or tool that switches machines gets a new
// connection, and the handles of the old machine become invalid.
class Registry {
 public:
  std::mutex mutex;

  // The store of the current machine; throws regdb::StoreError or std::logic_error.
  RegistryStore& Store() {
    Machine& machine = CurrentMachine();
    std::string path = machine.RegistryPath();
    if (!store_ || &machine != machine_ || path != path_) {
      handles_.clear();
      store_.reset();
      store_ = OpenStore(machine);
      machine_ = &machine;
      path_ = path;
      classesRoot_ = 0;
      ClassesRoot();
    }
    return *store_;
  }

  const Machine& CurrentProfile() const { return *machine_; }

  // Opens the machine's database; on a full disk the machine's ballast makes room for the
  // database's log and lock files, and the open is tried again.
  static std::unique_ptr<RegistryStore> OpenStore(const Machine& machine) {
    try {
      auto store = std::make_unique<RegistryStore>(machine.RegistryPath(), machine.ReadOnly());
      if (!machine.ReadOnly()) KeepBallast(machine.StateDir());
      return store;
    } catch (const regdb::StoreError& e) {
      if (!e.DiskFull() || !ReleaseBallast(machine.StateDir())) throw;
    }
    return std::make_unique<RegistryStore>(machine.RegistryPath(), machine.ReadOnly());
  }

  void Close() {
    handles_.clear();
    store_.reset();
    machine_ = nullptr;
    path_.clear();
    classesRoot_ = 0;
  }

  // HKEY_LOCAL_MACHINE\SOFTWARE\Classes, created when missing (Windows always has it).
  KeyId ClassesRoot() {
    if (classesRoot_ && store_->KeyExists(classesRoot_)) return classesRoot_;
    if (KeyId id = FindClasses()) return classesRoot_ = id;
    RegistryStore::Transaction transaction(*store_);
    KeyId id = RegistryStore::kMachineRoot;
    for (const char* name : {"SOFTWARE", "Classes"}) {
      auto child = store_->FindChild(id, regdb::FoldedKey(name));
      id = child ? *child : store_->AddChild(id, name, "", regdb::FileTimeNow());
    }
    transaction.Commit();
    return classesRoot_ = id;
  }

  // The key's id, or 0 when it is missing.
  KeyId FindClasses() {
    KeyId id = RegistryStore::kMachineRoot;
    for (const char* name : {"SOFTWARE", "Classes"}) {
      auto child = store_->FindChild(id, regdb::FoldedKey(name));
      if (!child) return 0;
      id = *child;
    }
    return id;
  }

  HKEY AddHandle(const OpenKey& key) {
    HKEY handle = nextHandle_++;
    handles_[handle] = key;
    return handle;
  }
  bool RemoveHandle(HKEY handle) { return handles_.erase(handle) > 0; }
  const OpenKey* FindHandle(HKEY handle) const {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : &it->second;
  }

 private:
  std::unique_ptr<RegistryStore> store_;
  const Machine* machine_ = nullptr;
  std::string path_;
  KeyId classesRoot_ = 0;
  std::map<HKEY, OpenKey> handles_;
  HKEY nextHandle_ = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// One call's view of the registry: the store, the profile facts and the key resolution.
class Call {
 public:
  explicit Call(Registry& registry) : registry_(registry), store(registry.Store()) {
    const Machine& machine = registry.CurrentProfile();
    nt = machine.IsNT();
    mayChangeMachine = !nt || machine.IsAdmin() || systemAccessDepth > 0;
  }

  // The key behind a handle or a predefined root; ERROR_INVALID_HANDLE for anything else.
  LONG Resolve(HKEY key, OpenKey* out) {
    switch (key) {
      case HKEY_LOCAL_MACHINE:
        *out = {RegistryStore::kMachineRoot, KEY_ALL_ACCESS, true};
        return ERROR_SUCCESS;
      case HKEY_CLASSES_ROOT:
        *out = {registry_.ClassesRoot(), KEY_ALL_ACCESS, true};
        return ERROR_SUCCESS;
      case HKEY_CURRENT_USER:
        *out = {RegistryStore::kUserRoot, KEY_ALL_ACCESS, false};
        return ERROR_SUCCESS;
      case HKEY_USERS:
        *out = {RegistryStore::kUsersRoot, KEY_ALL_ACCESS, false};
        return ERROR_SUCCESS;
    }
    const OpenKey* open = registry_.FindHandle(key);
    if (!open) return Code(ERROR_INVALID_HANDLE);
    *out = *open;
    return ERROR_SUCCESS;
  }

  // Resolves the handle and checks that it allows the access (Windows NT only; the Windows 95
  // family has no security) and that the key still exists.
  LONG Use(HKEY key, REGSAM needed, OpenKey* out) {
    if (LONG r = Resolve(key, out)) return r;
    if (nt && (needed & kWriteRights) && out->machineHive && !mayChangeMachine)
      return Code(ERROR_ACCESS_DENIED);
    if (nt && (out->access & needed) != needed) return Code(ERROR_ACCESS_DENIED);
    if (!store.KeyExists(out->id)) return Code(ERROR_KEY_DELETED);
    return ERROR_SUCCESS;
  }

  // The access a new handle gets: generic rights mapped to key rights; on NT, write rights
  // below HKEY_LOCAL_MACHINE need administrative rights.
  LONG Grant(REGSAM requested, bool machineHive, REGSAM* granted) const {
    REGSAM access = requested & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll |
                                  MAXIMUM_ALLOWED);
    if (requested & (kGenericRead | kGenericExecute)) access |= KEY_READ;
    if (requested & kGenericWrite) access |= KEY_WRITE;
    if (requested & kGenericAll) access |= KEY_ALL_ACCESS;
    bool restricted = nt && machineHive && !mayChangeMachine;
    if (requested & MAXIMUM_ALLOWED) access |= restricted ? KEY_READ : KEY_ALL_ACCESS;
    if (restricted && (access & kWriteRights)) return Code(ERROR_ACCESS_DENIED);
    *granted = nt ? access : KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }

  Registry& registry_;
  RegistryStore& store;
  bool nt = true;
  bool mayChangeMachine = false;
};

// A name as a C string would carry it: up to the first NUL.
std::string CName(const std::string& name) {
  return name.substr(0, name.find('\0'));
}

// Splits a subkey path into its names. Windows ignores one trailing backslash; a leading one
// or an empty name inside the path is refused.
LONG SplitPath(const std::string& subKey, std::vector<std::string>* names) {
  std::string path = CName(subKey);
  names->clear();
  if (path.empty()) return ERROR_SUCCESS;
  if (path[0] == '\\') return Code(ERROR_BAD_PATHNAME);
  if (EndsWithChar936(path, '\\')) path.pop_back();
  size_t start = 0;
  for (;;) {
    // By characters: the second byte of "淺" (9C 5C) is no separator.
    size_t end = FindChar936(path, '\\', start);
    std::string name = path.substr(start, end == std::string::npos ? end : end - start);
    if (name.empty()) return Code(ERROR_BAD_PATHNAME);
    names->push_back(name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

// Follows the names from base; *found is the number of names that exist.
KeyId Walk(RegistryStore& store, KeyId base, const std::vector<std::string>& names, size_t* found) {
  KeyId id = base;
  *found = 0;
  for (const std::string& name : names) {
    auto child = store.FindChild(id, regdb::FoldedKey(name));
    if (!child) break;
    id = *child;
    ++*found;
  }
  return id;
}

bool IsPredefined(HKEY key) {
  return key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS;
}

// Copies a name into a caller buffer of *size bytes; false when it does not fit with its NUL.
bool CopyName(const std::string& name, char* buffer, DWORD* size) {
  if (name.size() >= *size) return false;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *size = static_cast<DWORD>(name.size());
  return true;
}

void SetFileTime(FILETIME* out, ULONGLONG ticks) {
  if (!out) return;
  out->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// Runs one registry call under the lock; a failing database becomes a Win32 error.
template <typename F>
LONG Guarded(DWORD failure, F body) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  try {
    try {
      Call call(registry);
      return body(call);
    } catch (const regdb::StoreError& e) {
      // The change was rolled back; with the ballast given back it finds room (a delete must
      // never need free space).
      if (!e.DiskFull() || !HasCurrentMachine() || !ReleaseBallast(CurrentMachine().StateDir()))
        throw;
    }
    Call call(registry);
    return body(call);
  } catch (const regdb::StoreError& e) {
    return Code(e.DiskFull() ? ERROR_DISK_FULL : failure);
  } catch (const std::bad_alloc&) {
    return Code(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace

void CloseRegistry() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.Close();
}

RegistrySystemAccess::RegistrySystemAccess() {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  ++systemAccessDepth;
}

RegistrySystemAccess::~RegistrySystemAccess() {
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  --systemAccessDepth;
}

LONG RegCreateKeyExA(HKEY key, const std::string& subKey, DWORD /*reserved*/, const char* className,
                     DWORD options, REGSAM access, void* /*security*/, HKEY* result,
                     DWORD* disposition) {
  if (!result) return Code(ERROR_INVALID_PARAMETER);
  if (options != REG_OPTION_NON_VOLATILE) return Code(ERROR_INVALID_PARAMETER);
  return Guarded(ERROR_CANTWRITE, [&](Call& call) -> LONG {
    OpenKey base;
    if (LONG r = call.Use(key, 0, &base)) return r;
    std::vector<std::string> names;
    if (LONG r = SplitPath(subKey, &names)) return r;
    for (const std::string& name : names)
      if (name.size() > kMaxKeyNameLength) return Code(ERROR_INVALID_PARAMETER);
    REGSAM granted = 0;
    if (LONG r = call.Grant(access, base.machineHive, &granted)) return r;

    size_t found = 0;
    KeyId id = Walk(call.store, base.id, names, &found);
    bool created = false;
    if (found < names.size()) {
      // Creating keys below HKEY_LOCAL_MACHINE needs the rights; on NT also the parent
      // handle must allow creating subkeys.
      if (call.nt && base.machineHive && !call.mayChangeMachine) return Code(ERROR_ACCESS_DENIED);
      if (call.nt && !(base.access & KEY_CREATE_SUB_KEY)) return Code(ERROR_ACCESS_DENIED);
      RegistryStore::Transaction transaction(call.store);
      if (!call.store.KeyExists(base.id)) return Code(ERROR_KEY_DELETED);
      id = Walk(call.store, base.id, names, &found);  // another process may have been quicker
      if (found < names.size()) {
        ULONGLONG now = regdb::FileTimeNow();
        call.store.Touch(id, now);
        for (size_t i = found; i < names.size(); ++i)
          id = call.store.AddChild(id, names[i],
                                   i + 1 == names.size() && className ? className : "", now);
        created = true;
      }
      transaction.Commit();
    }
    *result = call.registry_.AddHandle({id, granted, base.machineHive});
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

LONG RegOpenKeyExA(HKEY key, const std::string& subKey, DWORD /*options*/, REGSAM access,
                   HKEY* result) {
  if (!result) return Code(ERROR_INVALID_PARAMETER);
  return Guarded(ERROR_CANTREAD, [&](Call& call) -> LONG {
    OpenKey base;
    if (LONG r = call.Use(key, 0, &base)) return r;
    std::vector<std::string> names;
    if (LONG r = SplitPath(subKey, &names)) return r;
    size_t found = 0;
    KeyId id = Walk(call.store, base.id, names, &found);
    if (found < names.size()) return Code(ERROR_FILE_NOT_FOUND);
    REGSAM granted = 0;
    if (LONG r = call.Grant(access, base.machineHive, &granted)) return r;
    // Opening a predefined key itself gives back the predefined handle, as Windows does.
    if (names.empty() && IsPredefined(key)) {
      *result = key;
      return ERROR_SUCCESS;
    }
    *result = call.registry_.AddHandle({id, granted, base.machineHive});
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.RemoveHandle(key) ? Code(ERROR_SUCCESS) : Code(ERROR_INVALID_HANDLE);
}

LONG RegQueryValueExA(HKEY key, const std::string& valueName, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* dataSize) {
  if (reserved || (data && !dataSize)) return Code(ERROR_INVALID_PARAMETER);
  return Guarded(ERROR_CANTREAD, [&](Call& call) -> LONG {
    OpenKey open;
    if (LONG r = call.Use(key, KEY_QUERY_VALUE, &open)) return r;
    std::string name = CName(valueName);
    auto value = call.store.Value(open.id, regdb::FoldedKey(name));
    if (!value) {
      // Windows 95 quirk: every key has a default value; never set, it reads as an empty
      // REG_SZ text.
      if (call.nt || !name.empty()) return Code(ERROR_FILE_NOT_FOUND);
      value = regdb::ValueRecord{"", REG_SZ, std::string(1, '\0')};
    }
    if (type) *type = value->type;
    auto size = static_cast<DWORD>(value->data.size());
    if (data && *dataSize < size) {
      *dataSize = size;
      return Code(ERROR_MORE_DATA);
    }
    if (data) std::memcpy(data, value->data.data(), size);
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExA(HKEY key, const std::string& valueName, DWORD /*reserved*/, DWORD type,
                    const BYTE* data, DWORD dataSize) {
  if (!data && dataSize) return Code(ERROR_NOACCESS);
  std::string name = CName(valueName);
  if (name.size() > kMaxValueNameLength) return Code(ERROR_INVALID_PARAMETER);
  return Guarded(ERROR_CANTWRITE, [&](Call& call) -> LONG {
    OpenKey open;
    if (LONG r = call.Use(key, KEY_SET_VALUE, &open)) return r;
    std::string bytes(reinterpret_cast<const char*>(data), dataSize);
    RegistryStore::Transaction transaction(call.store);
    if (!call.store.KeyExists(open.id)) return Code(ERROR_KEY_DELETED);
    call.store.PutValue(open.id, name, type, bytes);
    call.store.Touch(open.id, regdb::FileTimeNow());
    transaction.Commit();
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, const std::string& valueName) {
  return Guarded(ERROR_CANTWRITE, [&](Call& call) -> LONG {
    OpenKey open;
    if (LONG r = call.Use(key, KEY_SET_VALUE, &open)) return r;
    RegistryStore::Transaction transaction(call.store);
    if (!call.store.RemoveValue(open.id, regdb::FoldedKey(CName(valueName))))
      return Code(ERROR_FILE_NOT_FOUND);
    call.store.Touch(open.id, regdb::FileTimeNow());
    transaction.Commit();
    return ERROR_SUCCESS;
  });
}

namespace {

// RegDeleteKeyA and RegDeleteTreeA: the key and, when tree is set, everything below it.
LONG DeleteKey(HKEY key, const std::string& subKey, bool tree) {
  return Guarded(ERROR_CANTWRITE, [&](Call& call) -> LONG {
    OpenKey base;
    if (LONG r = call.Use(key, 0, &base)) return r;
    std::vector<std::string> names;
    if (LONG r = SplitPath(subKey, &names)) return r;
    // A root key cannot be deleted; HKEY_CLASSES_ROOT counts as one.
    if (names.empty() && IsPredefined(key)) return Code(ERROR_ACCESS_DENIED);
    RegistryStore::Transaction transaction(call.store);
    size_t found = 0;
    KeyId id = Walk(call.store, base.id, names, &found);
    if (found < names.size()) return Code(ERROR_FILE_NOT_FOUND);
    if (call.nt && base.machineHive && !call.mayChangeMachine) return Code(ERROR_ACCESS_DENIED);
    // Windows NT deletes only a key without subkeys; the Windows 95 family takes them along.
    if (!tree && call.nt && call.store.HasChildren(id)) return Code(ERROR_ACCESS_DENIED);
    auto record = call.store.Key(id);
    call.store.RemoveTree(id);
    if (record) call.store.Touch(record->parent, regdb::FileTimeNow());
    transaction.Commit();
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, const std::string& subKey) {
  return DeleteKey(key, subKey, false);
}

LONG RegDeleteTreeA(HKEY key, const std::string& subKey) {
  return DeleteKey(key, subKey, true);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                   char* className, DWORD* classSize, FILETIME* lastWrite) {
  if (!name || !nameSize || reserved || (className && !classSize))
    return Code(ERROR_INVALID_PARAMETER);
  return Guarded(ERROR_CANTREAD, [&](Call& call) -> LONG {
    OpenKey open;
    if (LONG r = call.Use(key, KEY_ENUMERATE_SUB_KEYS, &open)) return r;
    auto child = call.store.ChildAt(open.id, index);
    if (!child) return Code(ERROR_NO_MORE_ITEMS);
    if (child->name.size() >= *nameSize) return Code(ERROR_MORE_DATA);
    if (className && child->className.size() >= *classSize) return Code(ERROR_MORE_DATA);
    CopyName(child->name, name, nameSize);
    if (className) CopyName(child->className, className, classSize);
    SetFileTime(lastWrite, child->written);
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* dataSize) {
  if (!name || !nameSize || reserved || (data && !dataSize)) return Code(ERROR_INVALID_PARAMETER);
  return Guarded(ERROR_CANTREAD, [&](Call& call) -> LONG {
    OpenKey open;
    if (LONG r = call.Use(key, KEY_QUERY_VALUE, &open)) return r;
    auto value = call.store.ValueAt(open.id, index);
    if (!value) return Code(ERROR_NO_MORE_ITEMS);
    auto size = static_cast<DWORD>(value->data.size());
    if (type) *type = value->type;
    if (!CopyName(value->name, name, nameSize)) {
      // Windows cuts the name to the buffer, leaves the size as it was, and reports the size
      // the data needs.
      if (*nameSize > 0) {
        std::memcpy(name, value->name.data(), *nameSize - 1);
        name[*nameSize - 1] = '\0';
      }
      if (dataSize) *dataSize = size;
      return Code(ERROR_MORE_DATA);
    }
    if (data && *dataSize < size) {
      *dataSize = size;
      return Code(ERROR_MORE_DATA);
    }
    if (data) std::memcpy(data, value->data.data(), size);
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
  });
}

LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values,
                      DWORD* maxValueNameLen, DWORD* maxValueLen, DWORD* securityDescriptor,
                      FILETIME* lastWrite) {
  if (reserved || (className && !classSize)) return Code(ERROR_INVALID_PARAMETER);
  return Guarded(ERROR_CANTREAD, [&](Call& call) -> LONG {
    OpenKey open;
    if (LONG r = call.Use(key, KEY_QUERY_VALUE, &open)) return r;
    auto record = call.store.Key(open.id);
    if (!record) return Code(ERROR_KEY_DELETED);
    regdb::KeyStats stats = call.store.Stats(open.id);
    if (className && !CopyName(record->className, className, classSize)) {
      *classSize = static_cast<DWORD>(record->className.size());
      return Code(ERROR_MORE_DATA);
    }
    if (!className && classSize) *classSize = static_cast<DWORD>(record->className.size());
    if (subKeys) *subKeys = stats.subKeys;
    if (maxSubKeyLen) *maxSubKeyLen = stats.maxSubKeyLen;
    if (maxClassLen) *maxClassLen = stats.maxClassLen;
    if (values) *values = stats.values;
    if (maxValueNameLen) *maxValueNameLen = stats.maxValueNameLen;
    if (maxValueLen) *maxValueLen = stats.maxValueLen;
    if (securityDescriptor) *securityDescriptor = 0;
    SetFileTime(lastWrite, record->written);
    return ERROR_SUCCESS;
  });
}

}  // namespace win
