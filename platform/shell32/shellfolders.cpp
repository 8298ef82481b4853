#include "platform/shell32/shellfolders.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/advapi32/registry.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

// The process-wide task allocator; it lives as long as the process, whatever its count.
class TShellAllocator final : public IMalloc {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMalloc) {
      AddRef();
      *ppv = static_cast<IMalloc*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++refs_;
  }
  ULONG Release() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return refs_ > 1 ? --refs_ : (refs_ = 1);  // never goes away
  }
  void* Alloc(std::size_t size) override {
    void* block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.insert(block);
    return block;
  }
  void Free(void* block) override {
    if (!block) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A pointer this allocator never gave out is left alone rather than corrupting the heap.
    if (blocks_.erase(block)) std::free(block);
  }
  std::size_t BlocksInUse() {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
  }

 private:
  std::mutex mutex_;
  ULONG refs_ = 1;
  std::unordered_set<void*> blocks_;
};

TShellAllocator& Allocator() {
  static TShellAllocator* allocator = new TShellAllocator;  // outlives static destructors
  return *allocator;
}

// Where the shell keeps a special folder: the per-user folders under HKCU, the folders
// shared by all users under HKLM, each with the registry value's name.
struct FolderPlace {
  int csidl;
  HKEY root;
  const char* valueName;
};

constexpr FolderPlace kFolders[] = {
    {CSIDL_PROGRAMS, HKEY_CURRENT_USER, "Programs"},
    {CSIDL_STARTUP, HKEY_CURRENT_USER, "Startup"},
    {CSIDL_SENDTO, HKEY_CURRENT_USER, "SendTo"},
    {CSIDL_STARTMENU, HKEY_CURRENT_USER, "Start Menu"},
    {CSIDL_DESKTOPDIRECTORY, HKEY_CURRENT_USER, "Desktop"},
    {CSIDL_FONTS, HKEY_CURRENT_USER, "Fonts"},
    {CSIDL_COMMON_STARTMENU, HKEY_LOCAL_MACHINE, "Common Start Menu"},
    {CSIDL_COMMON_PROGRAMS, HKEY_LOCAL_MACHINE, "Common Programs"},
    {CSIDL_COMMON_STARTUP, HKEY_LOCAL_MACHINE, "Common Startup"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, HKEY_LOCAL_MACHINE, "Common Desktop"},
};

const char kExplorerKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";

// A string value of root\subKey, or "" when it is missing, empty or not a string.
std::string ReadString(HKEY root, const std::string& subKey, const char* name, DWORD* type) {
  HKEY key = 0;
  if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
  std::string value;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS &&
      (*type == REG_SZ || *type == REG_EXPAND_SZ) && size > 1) {
    value.assign(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(value.data()), &size) ==
        ERROR_SUCCESS)
      value.resize(std::strlen(value.c_str()));
    else
      value.clear();
  }
  RegCloseKey(key);
  return value;
}

// Expands %NAME% with the machine's environment (an undefined name stays as written).
std::string ExpandEnvironment(const std::string& text) {
  std::string out(MAX_PATH, '\0');
  for (;;) {
    DWORD n = ExpandEnvironmentStringsA(text, out.data(), static_cast<DWORD>(out.size()));
    if (n == 0) return text;
    if (n <= out.size()) {
      out.resize(n - 1);
      return out;
    }
    out.assign(n, '\0');
  }
}

// The folder's path as the shell finds it: the expandable User Shell Folders value first,
// then the Shell Folders value.
std::string FolderPath(const FolderPlace& place) {
  DWORD type = 0;
  std::string path = ReadString(place.root, std::string(kExplorerKey) + "User Shell Folders",
                                place.valueName, &type);
  if (!path.empty()) return type == REG_EXPAND_SZ ? ExpandEnvironment(path) : path;
  return ReadString(place.root, std::string(kExplorerKey) + "Shell Folders", place.valueName,
                    &type);
}

constexpr unsigned char kPathItem = 'P';     // an item holding a file-system path
constexpr unsigned char kVirtualItem = 'V';  // a folder that is no file-system folder

// One item (count, kind byte, text, NUL), then the zero count that ends the list.
HRESULT AllocItemList(unsigned char kind, const std::string& text, LPITEMIDLIST* list) {
  *list = nullptr;
  std::size_t itemSize = 2 + 1 + text.size() + 1;
  if (itemSize > 0xFFFF) return E_INVALIDARG;
  auto* bytes = static_cast<unsigned char*>(Allocator().Alloc(itemSize + 2));
  if (!bytes) return E_OUTOFMEMORY;
  bytes[0] = static_cast<unsigned char>(itemSize & 0xFF);
  bytes[1] = static_cast<unsigned char>(itemSize >> 8);
  bytes[2] = kind;
  std::memcpy(bytes + 3, text.c_str(), text.size() + 1);
  bytes[itemSize] = bytes[itemSize + 1] = 0;
  *list = reinterpret_cast<LPITEMIDLIST>(bytes);
  return S_OK;
}

}  // namespace

HRESULT SHGetMalloc(IMalloc** malloc) {
  if (!malloc) return E_INVALIDARG;
  Allocator().AddRef();
  *malloc = &Allocator();
  return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HANDLE, int csidl, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  // Windows before 4.0 has no shell folders (Program Manager keeps the groups).
  if (CurrentMachine().WindowsVersion() < 0x400) return E_NOTIMPL;
  const FolderPlace* place = nullptr;
  for (const FolderPlace& f : kFolders)
    if (f.csidl == csidl) place = &f;
  if (!place) return E_INVALIDARG;
  std::string path = FolderPath(*place);
  if (path.empty()) return E_INVALIDARG;  // the machine has no such folder
  return AllocItemList(kPathItem, path, list);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, char* path) {
  if (!path) return FALSE;
  path[0] = '\0';
  if (!list) return FALSE;
  auto* bytes = reinterpret_cast<const unsigned char*>(list);
  std::size_t itemSize = bytes[0] | (bytes[1] << 8);
  if (itemSize < 4 || bytes[2] != kPathItem) return FALSE;  // empty list or no path item
  const char* text = reinterpret_cast<const char*>(bytes + 3);
  std::size_t length = strnlen(text, itemSize - 3);
  if (length >= MAX_PATH) return FALSE;
  std::memcpy(path, text, length);
  path[length] = '\0';
  return TRUE;
}

LPITEMIDLIST CreatePathItemList(const std::string& path) {
  LPITEMIDLIST list = nullptr;
  AllocItemList(kPathItem, path, &list);
  return list;
}

LPITEMIDLIST CreateVirtualItemList(const std::string& name) {
  LPITEMIDLIST list = nullptr;
  AllocItemList(kVirtualItem, name, &list);
  return list;
}

void ILFree(LPITEMIDLIST list) {
  Allocator().Free(list);
}

std::size_t ShellAllocatorBlocksInUse() {
  return Allocator().BlocksInUse();
}

}  // namespace win
