// The shell's name space as the folder browser shows it: the desktop with My Computer (the
// drives and their folders), Network Neighborhood (servers and their shares) and the desktop
// folder's subfolders. Names in code page 936, as a Chinese Windows shows them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace win {

enum ShellItemKind {
  SHELLITEM_DESKTOP,
  SHELLITEM_MYCOMPUTER,
  SHELLITEM_NETWORK,
  SHELLITEM_SERVER,
  SHELLITEM_DRIVE,
  SHELLITEM_SHARE,
  SHELLITEM_FOLDER,
};

struct ShellItem {
  ShellItemKind kind = SHELLITEM_FOLDER;
  std::string name;  // display name
  // The file-system folder the item stands for; empty for My Computer, Network
  // Neighborhood and a server, which are no file-system folders.
  std::string path;
  UINT driveType = 0;  // DRIVE_... for a drive
  // Whether the item may have children; a drive says yes without touching its medium.
  bool mayHaveChildren = false;
};

// The top of the name space: the desktop (its path is the user's desktop folder).
ShellItem ShellDesktopItem();
// A file-system folder as an item of its own (the last part of the path as its name).
ShellItem ShellFolderItem(const std::string& path);
// The item's children in the order the shell lists them: reads the machine now (drives are
// read only when they are expanded). A folder that cannot be read has no children.
std::vector<ShellItem> ShellItemChildren(const ShellItem& parent);

}  // namespace win
