#include "platform/shell32/shellbrowse.h"

#include <cstring>
#include <memory>

#include "platform/base/lasterror.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

BrowseForFolderHook& Hook() {
  static BrowseForFolderHook hook;
  return hook;
}

// Frees an item list through the shell allocator when it goes out of scope.
struct ItemListFree {
  void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using ItemListPtr = std::unique_ptr<ITEMIDLIST, ItemListFree>;

LPITEMIDLIST ItemList(const ShellItem& item) {
  return item.path.empty() ? CreateVirtualItemList(item.name) : CreatePathItemList(item.path);
}

// The browser's top item: the desktop, or the folder the root list names.
ShellItem RootItem(LPCITEMIDLIST root) {
  ShellItem desktop = ShellDesktopItem();
  if (!root) return desktop;
  char path[MAX_PATH];
  if (SHGetPathFromIDListA(root, path)) return ShellFolderItem(path);
  // A folder that is no file-system folder is one of the desktop's own (its name is the
  // list's text).
  auto bytes = reinterpret_cast<const unsigned char*>(root);
  std::size_t size = bytes[0] | (bytes[1] << 8);
  if (size > 3) {
    std::string name(reinterpret_cast<const char*>(bytes + 3),
                     strnlen(reinterpret_cast<const char*>(bytes + 3), size - 3));
    for (const ShellItem& item : ShellItemChildren(desktop))
      if (item.path.empty() && item.name == name) return item;
  }
  return desktop;
}

}  // namespace

void SetBrowseForFolderHook(BrowseForFolderHook hook) {
  Hook() = std::move(hook);
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Windows before 4.0 has no shell folder browser; without a window system there is none
  // either.
  BrowseForFolderHook hook = Hook();
  if (CurrentMachine().WindowsVersion() < 0x400 || !hook) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  BrowseRequest request;
  request.owner = info->hwndOwner;
  request.root = RootItem(info->pidlRoot);
  request.title = info->lpszTitle ? info->lpszTitle : "";
  request.onlyFileSystem = (info->ulFlags & BIF_RETURNONLYFSDIRS) != 0;
  if (BFFCALLBACK callback = info->lpfn) {
    LPARAM data = info->lParam;
    request.initialized = [callback, data] { callback(0, BFFM_INITIALIZED, 0, data); };
    request.selectionChanged = [callback, data](const ShellItem& item) {
      ItemListPtr list(ItemList(item));
      callback(0, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list.get()), data);
    };
  }
  ShellItem chosen;
  if (!hook(request, chosen)) return nullptr;
  // The browser's own rule, kept here too: under BIF_RETURNONLYFSDIRS only a file-system
  // folder is an answer.
  if (request.onlyFileSystem && chosen.path.empty()) return nullptr;
  LPITEMIDLIST list = ItemList(chosen);
  if (!list) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (info->pszDisplayName) {
    std::size_t n = std::min<std::size_t>(chosen.name.size(), MAX_PATH - 1);
    std::memcpy(info->pszDisplayName, chosen.name.data(), n);
    info->pszDisplayName[n] = '\0';
  }
  info->iImage = chosen.kind;
  return list;
}

}  // namespace win
