/*
 * Builds the folder browser's tree one level at a time. A caller takes a root item from
 * ShellDesktopItem or ShellFolderItem and hands it, and later the items it got back, to
 * ShellItemChildren, which picks by kind what to read: the fixed desktop entries, the drive mask,
 * the share table or a folder search. An item therefore carries all that its own expansion needs,
 * a server its name and a drive, share or folder its path. Only the shell's texts are kept between
 * calls.
 */
#include "platform/shell32/shellbrowse_namespace.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "platform/kernel32/names.h"
#include "platform/kernel32/volumes.h"
#include "platform/machine/drives.h"
#include "platform/machine/machine.h"
#include "platform/shell32/shellfolders.h"

namespace win {

namespace {

// The shell's names for its own folders, as a Chinese Windows shows them.
struct ShellTexts {
  std::string desktop = Utf8ToAnsi("桌面");
  std::string myComputer = Utf8ToAnsi("我的电脑");
  std::string network = Utf8ToAnsi("网上邻居");
  std::string floppy = Utf8ToAnsi("3.5 英寸软盘");
  std::string removable = Utf8ToAnsi("可移动磁盘");
  std::string sharePrefix = Utf8ToAnsi("在 '");  // "share 在 'server' 上"
  std::string shareSuffix = Utf8ToAnsi("' 上");
};

const ShellTexts& Texts() {
  static const ShellTexts texts;
  return texts;
}

std::string Join(const std::string& folder, const std::string& name) {
  // A byte of 5C can be the second half of a code page 936 character, so the last character is
  // tested and not the last byte.
  if (EndsWithChar936(folder, '\\')) return folder + name;
  return folder + "\\" + name;
}

// Closes a search handle on every path.
struct FindCloser {
  void operator()(HANDLE* h) const {
    // A failed search leaves INVALID_HANDLE_VALUE, which is not to be closed, but the heap cell
    // holding it is still freed.
    if (*h != INVALID_HANDLE_VALUE) FindClose(*h);
    delete h;
  }
};

// Calls visit for every visible subfolder of folder; stops when visit returns false.
template <class Visit>
void ForEachSubfolder(const std::string& folder, Visit visit) {
  WIN32_FIND_DATAA data;
  std::unique_ptr<HANDLE, FindCloser> find(new HANDLE(FindFirstFileA(Join(folder, "*.*"), &data)));
  if (*find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = data.cFileName;
    // Counting the dot entries would make HasSubfolders true for folders with nothing in them.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..")
      continue;
    // The browser leaves hidden folders out, as Explorer does by default.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
    if (!visit(name)) return;
  } while (FindNextFileA(*find, &data));
}

bool HasSubfolders(const std::string& folder) {
  bool any = false;
  // The visitor sets any and returns false, so the search ends at the first visible subfolder.
  ForEachSubfolder(folder, [&any](const std::string&) { return !(any = true); });
  return any;
}

void AddSubfolders(const std::string& folder, std::vector<ShellItem>& out) {
  // Names are collected first so that this search is closed before HasSubfolders starts one in
  // each child.
  std::vector<std::string> names;
  ForEachSubfolder(folder, [&names](const std::string& name) {
    names.push_back(name);
    return true;
  });
  std::sort(names.begin(), names.end(), NameLess);
  for (const std::string& name : names) {
    ShellItem item;
    item.kind = SHELLITEM_FOLDER;
    item.name = name;
    item.path = Join(folder, name);
    item.mayHaveChildren = HasSubfolders(item.path);
    out.push_back(item);
  }
}

// A special folder's path, or "" when the machine has none.
std::string SpecialFolderPath(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(0, csidl, &list))) return "";
  char path[MAX_PATH];
  std::string result = SHGetPathFromIDListA(list, path) ? path : "";
  ILFree(list);
  return result;
}

std::string VolumeLabel(const std::string& root) {
  char label[MAX_PATH] = {};
  // Keeps a drive that is not ready from raising a system error prompt; the mode belongs to the
  // whole process, so it is put back.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  BOOL ok = GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr,
                                  nullptr, 0);
  SetErrorMode(oldMode);
  return ok ? label : "";
}

// "share 在 'server' 上" for \\server\share, or "" when the name has no such form.
std::string ShareOnServer(const std::string& unc) {
  if (unc.size() < 3 || unc.compare(0, 2, "\\\\") != 0) return "";
  std::size_t slash = FindChar936(unc, '\\', 2);
  if (slash == std::string::npos) return "";
  // For \\SRV\DATA the slash is at 5, so the server is SRV and the share DATA.
  std::string server = unc.substr(2, slash - 2), share = unc.substr(slash + 1);
  return share + " " + Texts().sharePrefix + server + Texts().shareSuffix;
}

// A drive as My Computer lists it: "3.5 英寸软盘 (A:)", "DATA (C:)", "(D:)". A removable
// drive's medium is not touched.
ShellItem DriveItem(char letter) {
  ShellItem item;
  item.kind = SHELLITEM_DRIVE;
  item.path = std::string(1, letter) + ":\\";
  item.driveType = GetDriveTypeA(item.path.c_str());
  item.mayHaveChildren = true;
  std::string text;
  if (item.driveType == DRIVE_REMOVABLE) {
    text = (letter == 'A' || letter == 'B') ? Texts().floppy : Texts().removable;
  } else if (item.driveType == DRIVE_REMOTE) {
    char remote[MAX_PATH] = {};
    DWORD length = sizeof remote;
    if (WNetGetConnectionA(item.path.substr(0, 2).c_str(), remote, &length) == NO_ERROR)
      text = ShareOnServer(remote);
  }
  // Drives without text so far, fixed ones as well as remote ones with no usable connection name,
  // fall back to the volume label; without a label only "(D:)" remains.
  if (text.empty() && item.driveType != DRIVE_REMOVABLE) text = VolumeLabel(item.path);
  item.name = (text.empty() ? "" : text + " ") + "(" + item.path.substr(0, 2) + ")";
  return item;
}

// The servers of the machine's shares (\\SERVER\SHARE), each with its shares.
std::map<std::string, std::vector<std::string>, bool (*)(const std::string&, const std::string&)>
ServersAndShares() {
  // NameLess must be passed in, since a default-built map would hold a null comparator. Names it
  // ranks as equal share one entry under the spelling met first.
  std::map<std::string, std::vector<std::string>, bool (*)(const std::string&, const std::string&)>
      servers(NameLess);
  for (const Share& share : CurrentMachine().Shares()) {
    const std::string& unc = share.unc;
    if (unc.size() < 3 || unc.compare(0, 2, "\\\\") != 0) continue;
    std::size_t slash = FindChar936(unc, '\\', 2);
    if (slash == std::string::npos) continue;
    servers[unc.substr(2, slash - 2)].push_back(unc.substr(slash + 1));
  }
  for (auto& entry : servers)
    std::sort(entry.second.begin(), entry.second.end(), NameLess);
  return servers;
}

std::vector<ShellItem> DesktopChildren() {
  std::vector<ShellItem> out;
  ShellItem computer;
  computer.kind = SHELLITEM_MYCOMPUTER;
  computer.name = Texts().myComputer;
  computer.mayHaveChildren = true;
  out.push_back(computer);
  ShellItem network;
  network.kind = SHELLITEM_NETWORK;
  network.name = Texts().network;
  network.mayHaveChildren = !CurrentMachine().Shares().empty();
  out.push_back(network);
  // The desktop shows the user's desktop folders and, on NT, those of all users.
  std::vector<ShellItem> folders;
  std::string user = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
  std::string common = SpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
  if (!user.empty()) AddSubfolders(user, folders);
  // When both settings name one folder, listing it twice would double each of its entries.
  if (!common.empty() && !NamesEqual(common, user)) AddSubfolders(common, folders);
  // Stable, so of two folders with equal names the user's, added first, stays ahead.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const ShellItem& a, const ShellItem& b) { return NameLess(a.name, b.name); });
  out.insert(out.end(), folders.begin(), folders.end());
  return out;
}

}  // namespace

ShellItem ShellDesktopItem() {
  ShellItem item;
  item.kind = SHELLITEM_DESKTOP;
  item.name = Texts().desktop;
  // The path stays empty when the folder cannot be found; SHBrowseForFolderA then refuses the
  // desktop as an answer under BIF_RETURNONLYFSDIRS.
  item.path = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
  item.mayHaveChildren = true;
  return item;
}

ShellItem ShellFolderItem(const std::string& path) {
  // Both "c:" and "c:\" become the drive C:\; the letter is raised because DriveItem compares it
  // with 'A' and 'B'.
  if (path.size() >= 2 && path[1] == ':' && path.size() <= 3)
    return DriveItem(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
  ShellItem item;
  item.kind = SHELLITEM_FOLDER;
  item.path = path;
  // The last name of the path, a trailing backslash left out.
  const std::string trimmed =
      EndsWithChar936(path, '\\') && path.size() > 1 ? path.substr(0, path.size() - 1) : path;
  // "C:\Dir\" is trimmed to "C:\Dir", whose last backslash is at 2, giving the name "Dir";
  // item.path keeps the caller's spelling.
  std::size_t slash = FindLastCharOf936(trimmed, "\\");
  item.name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  item.mayHaveChildren = HasSubfolders(path);
  return item;
}

std::vector<ShellItem> ShellItemChildren(const ShellItem& parent) {
  std::vector<ShellItem> out;
  switch (parent.kind) {
    case SHELLITEM_DESKTOP:
      return DesktopChildren();
    case SHELLITEM_MYCOMPUTER: {
      // Bit 0 stands for A:, so a mask of 0x0C lists C: and D:.
      DWORD mask = GetLogicalDrives();
      for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) out.push_back(DriveItem(static_cast<char>('A' + i)));
      return out;
    }
    case SHELLITEM_NETWORK:
      for (const auto& entry : ServersAndShares()) {
        ShellItem server;
        server.kind = SHELLITEM_SERVER;
        server.name = entry.first;
        // Holds for each server here, as ServersAndShares creates an entry only along with a
        // share.
        server.mayHaveChildren = true;
        out.push_back(server);
      }
      return out;
    case SHELLITEM_SERVER: {
      // The shares are read again, so a server that has gone since the network was expanded yields
      // no children.
      auto servers = ServersAndShares();
      auto it = servers.find(parent.name);
      if (it == servers.end()) return out;
      for (const std::string& name : it->second) {
        ShellItem share;
        share.kind = SHELLITEM_SHARE;
        share.name = name;
        share.path = "\\\\" + parent.name + "\\" + name;
        share.mayHaveChildren = true;
        out.push_back(share);
      }
      return out;
    }
    case SHELLITEM_DRIVE:
    case SHELLITEM_SHARE:
    case SHELLITEM_FOLDER:
      AddSubfolders(parent.path, out);
      return out;
  }
  return out;
}

}  // namespace win
