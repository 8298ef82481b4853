// The shell's special folders: the shell allocator, item-id lists for the special folders
// (CSIDL numbers) and their file-system paths, answered from the machine's registry.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/ole32/com.h"

namespace win {

// Special folder numbers the program asks for.
constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_STARTUP = 7;
constexpr int CSIDL_SENDTO = 9;
constexpr int CSIDL_STARTMENU = 11;
constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_FONTS = 20;
constexpr int CSIDL_COMMON_STARTMENU = 22;
constexpr int CSIDL_COMMON_PROGRAMS = 23;
constexpr int CSIDL_COMMON_STARTUP = 24;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 25;

// {00000002-0000-0000-C000-000000000046}
constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The shell's task allocator. Alloc returns null when memory runs out; Free of null does
// nothing.
class IMalloc : public IUnknown {
 public:
  virtual void* Alloc(std::size_t size) = 0;
  virtual void Free(void* block) = 0;

 protected:
  ~IMalloc() = default;
};

// An item-id list: a run of items, each a 16-bit byte count (itself included) and its data,
// ended by a zero count. Ours hold one item: the folder's path, or the name of a folder that
// is no file-system folder.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// Hands out the shell allocator with one more reference; the caller releases it.
HRESULT SHGetMalloc(IMalloc** malloc);

// Makes an item-id list for a special folder, allocated with the shell allocator (the caller
// frees it through the allocator's Free). E_INVALIDARG for a folder the machine does not
// have, E_NOTIMPL on Windows before 4.0 (no new shell), E_OUTOFMEMORY, or S_OK.
HRESULT SHGetSpecialFolderLocation(HANDLE owner, int csidl, LPITEMIDLIST* list);

// Copies the list's file-system path into path (at least MAX_PATH bytes). FALSE, with path
// set to "", when the list names no file-system folder or the path does not fit.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, char* path);

// One-item lists allocated with the shell allocator (null when memory runs out or the text
// is longer than an item holds): a file-system folder, whose path SHGetPathFromIDListA
// gives back, or a folder that is no file-system folder (My Computer, a server), for which
// it gives none.
LPITEMIDLIST CreatePathItemList(const std::string& path);
LPITEMIDLIST CreateVirtualItemList(const std::string& name);

// Frees an item list through the shell allocator (null is ignored).
void ILFree(LPITEMIDLIST list);

// Blocks of the shell allocator not yet freed (for tests that check a caller frees its lists).
std::size_t ShellAllocatorBlocksInUse();

}  // namespace win
