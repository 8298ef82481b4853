// SHBrowseForFolderA: the shell's folder browser. The platform has no windows, so the
// browser's window is the form library's, registered through SetBrowseForFolderHook; the
// name space it shows comes from shellbrowse_namespace.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/shell32/shellbrowse_namespace.h"
#include "platform/shell32/shellfolders.h"

namespace win {

using HWND = std::uintptr_t;
using LPARAM = std::intptr_t;

// Notifications to the browse callback: the browser is up (lParam 0), the selection changed
// (lParam the selected item's list, valid during the call).
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
using BFFCALLBACK = int (*)(HWND window, UINT msg, LPARAM lParam, LPARAM data);

// Only items that are file-system folders can be confirmed.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;

struct BROWSEINFOA {
  HWND hwndOwner = 0;
  LPCITEMIDLIST pidlRoot = nullptr;  // null: the whole name space from the desktop
  char* pszDisplayName = nullptr;    // MAX_PATH bytes; receives the chosen item's name
  const char* lpszTitle = nullptr;   // the text above the tree
  UINT ulFlags = 0;
  BFFCALLBACK lpfn = nullptr;
  LPARAM lParam = 0;
  int iImage = 0;  // receives the chosen item's picture (ShellItemKind order)
};
using LPBROWSEINFOA = BROWSEINFOA*;

// What the browser window is asked to show.
struct BrowseRequest {
  HWND owner = 0;
  ShellItem root;     // the top item of the tree
  std::string title;  // code page 936
  bool onlyFileSystem = false;
  // The window reports that it is up and each new selection (the platform tells the
  // callback); either may be empty.
  std::function<void()> initialized;
  std::function<void(const ShellItem&)> selectionChanged;
};

// Shows the browser modally; true with the chosen item, false when the user cancelled.
using BrowseForFolderHook = std::function<bool(const BrowseRequest& request, ShellItem& chosen)>;
// Installs the browser window (the form library does, when its application starts); an
// empty hook removes it.
void SetBrowseForFolderHook(BrowseForFolderHook hook);

// Lets the user choose a folder of the name space. Returns the chosen item's list, allocated
// with the shell allocator (the caller frees it with the allocator's Free), or null when the
// user cancelled. Fails (null, last error) with ERROR_INVALID_PARAMETER for a null info,
// ERROR_CALL_NOT_IMPLEMENTED before Windows 4.0 (no new shell) or when no browser window is
// installed, ERROR_NOT_ENOUGH_MEMORY when the list cannot be allocated. Under
// BIF_RETURNONLYFSDIRS an item without a file-system path is never returned. The callback is
// told BFFM_INITIALIZED and every BFFM_SELCHANGED, with window 0: the browser takes no
// messages.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info);

}  // namespace win
