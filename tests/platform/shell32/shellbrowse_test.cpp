// The folder browser's contract (with a scripted window in place of the form library's) and
// the name space it shows.
#include "platform/shell32/shellbrowse.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;
using testsupport::TempFolder;
using testsupport::TempMachine;

std::vector<std::string> Names(const std::vector<ShellItem>& items) {
  std::vector<std::string> out;
  for (const ShellItem& item : items)
    out.push_back(AnsiToUtf8(item.name));
  return out;
}

// The result points into the caller's vector, so the vector must outlive it; null when no item has
// the name.
const ShellItem* Find(const std::vector<ShellItem>& items, const std::string& utf8Name) {
  for (const ShellItem& item : items)
    if (AnsiToUtf8(item.name) == utf8Name) return &item;
  return nullptr;
}

// A browser window that picks the item at a path of display names from the root.
class ScriptedBrowser {
 public:
  // The hook captures this, so the object has to stay alive and in place while it is installed. An
  // empty path chooses the root itself.
  explicit ScriptedBrowser(std::vector<std::string> path, bool confirm = true) {
    SetBrowseForFolderHook([this, path, confirm](const BrowseRequest& r, ShellItem& chosen) {
      request = r;
      // Plays the part of a real window: first the start is reported, then one selection for each
      // step down the path, none for the root.
      if (r.initialized) r.initialized();
      ShellItem item = r.root;
      for (const std::string& name : path) {
        std::vector<ShellItem> children = ShellItemChildren(item);
        const ShellItem* next = Find(children, name);
        // A name that is not there ends the walk like a cancel, before chosen is set.
        if (!next) return false;
        item = *next;
        if (r.selectionChanged) r.selectionChanged(item);
      }
      // Set even when confirm is false, so a cancelled dialog still leaves an item here and only
      // the return value tells the two apart.
      chosen = item;
      return confirm;
    });
  }
  // Uninstalls the hook, so the next test starts without a browser window.
  ~ScriptedBrowser() { SetBrowseForFolderHook(nullptr); }
  BrowseRequest request;
};

// The path of a list the browser returned; the list is freed.
std::string TakePath(LPITEMIDLIST list, BOOL* found = nullptr) {
  // Filled beforehand so that a list without a path has to clear the buffer: its callers then see
  // "" and not "junk".
  char path[MAX_PATH] = "junk";
  BOOL ok = SHGetPathFromIDListA(list, path);
  if (found) *found = ok;
  IMalloc* malloc = nullptr;
  EXPECT_EQ(SHGetMalloc(&malloc), S_OK);
  // The list belongs to the caller and goes back through the shell's own allocator, after the path
  // has been read from it.
  malloc->Free(list);
  malloc->Release();
  return path;
}

TEST(ShellBrowse, ReturnsTheChosenFolderAsAListTheCallerFrees) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectoryA("C:\\Disks", nullptr));
  ScriptedBrowser browser({"我的电脑", "(C:)", "Disks"});
  // Taken before the browse and compared after TakePath, so a block left over from either the call
  // or the returned list shows up.
  std::size_t before = ShellAllocatorBlocksInUse();
  char name[MAX_PATH] = "junk";
  std::string title = Utf8ToAnsi("请指定下一张盘的路径。");
  BROWSEINFOA info;
  info.pszDisplayName = name;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(browser.request.title, title);
  EXPECT_TRUE(browser.request.onlyFileSystem);
  // With no root given in info, browsing starts at the desktop.
  EXPECT_EQ(browser.request.root.kind, SHELLITEM_DESKTOP);
  EXPECT_STREQ(name, "Disks");
  EXPECT_EQ(info.iImage, SHELLITEM_FOLDER);
  EXPECT_EQ(TakePath(list), "C:\\Disks");
  EXPECT_EQ(ShellAllocatorBlocksInUse(), before);
}

TEST(ShellBrowse, OnlyFileSystemFoldersAreAnswersUnderTheFlag) {
  TempMachine machine;
  ScriptedBrowser browser({"我的电脑"});
  BROWSEINFOA info;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  // The scripted window confirms My Computer, so it is SHBrowseForFolderA itself that turns down
  // an item without a path.
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  // Without the flag My Computer is an answer, but one without a path.
  info.ulFlags = 0;
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  ASSERT_NE(list, nullptr);
  BOOL found = TRUE;
  EXPECT_EQ(TakePath(list, &found), "");
  EXPECT_FALSE(found);
}

TEST(ShellBrowse, CancelAndMissingWindowGiveNoList) {
  TempMachine machine;
  BROWSEINFOA info;
  // An arbitrary value set beforehand, so that the error read afterwards must come from the call.
  SetLastError(12345);
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);  // no window installed
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  SetLastError(12345);
  // There is still no window installed, yet the error is the invalid parameter: the argument is
  // checked first.
  EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Walks to the drive and leaves it as the chosen item, but answers false; the choice must not
  // come back as a list.
  ScriptedBrowser cancelling({"我的电脑", "(C:)"}, false);
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
}

TEST(ShellBrowse, WindowsBeforeFourHasNoBrowser) {
  MachineOptions options;
  options.profile = "nt351";
  TempMachine machine(options);
  // With a window installed, the missing function can only come from the Windows version of the
  // profile.
  ScriptedBrowser browser({});
  BROWSEINFOA info;
  SetLastError(12345);
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
}

// Logs each message as number:path. data is the lParam of the BROWSEINFOA, here the address of the
// test's vector.
int CallbackLog(HWND, UINT msg, LPARAM lParam, LPARAM data) {
  auto* log = reinterpret_cast<std::vector<std::string>*>(data);
  char path[MAX_PATH] = "";
  // Only a selection message carries an item list in lParam; for others it must not be read as
  // one, and the path stays empty.
  if (msg == BFFM_SELCHANGED) SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path);
  log->push_back(std::to_string(msg) + ":" + path);
  return 0;
}

TEST(ShellBrowse, TellsTheCallbackOfStartAndSelections) {
  TempMachine machine;
  ScriptedBrowser browser({"我的电脑", "(C:)"});
  std::vector<std::string> log;
  std::size_t before = ShellAllocatorBlocksInUse();
  BROWSEINFOA info;
  info.lpfn = &CallbackLog;
  info.lParam = reinterpret_cast<LPARAM>(&log);
  TakePath(SHBrowseForFolderA(&info));
  // 1 is the start and 2 a selection. My Computer has no path, so its entry is a bare "2:",
  // followed by the drive's "2:C:\".
  EXPECT_EQ(log, (std::vector<std::string>{"1:", "2:", "2:C:\\"}));
  EXPECT_EQ(ShellAllocatorBlocksInUse(), before);  // the selection lists are freed too
}

TEST(ShellNameSpace, ListsTheDesktopComputerNetworkAndFolders) {
  // One host folder stands behind the CD drive and both shares; the test looks only at how they
  // are listed.
  TempFolder shareHost;
  MachineOptions options;
  Drive cd;
  cd.letter = 'D';
  cd.type = DRIVE_CDROM;
  cd.label = "PRODUCT";
  cd.host = shareHost.Path();
  options.drives.push_back(cd);
  // Setup is added before Apps, so the sorted list of shares further down cannot come from the
  // order of adding.
  options.shares.push_back({"\\\\SERVER\\Setup", shareHost.Path()});
  options.shares.push_back({"\\\\SERVER\\Apps", shareHost.Path()});
  TempMachine machine(options);
  ASSERT_TRUE(CreateDirectoryA("C:\\b", nullptr));
  ASSERT_TRUE(CreateDirectoryA("C:\\A", nullptr));
  ASSERT_TRUE(CreateDirectoryA("C:\\A\\Inner", nullptr));
  ASSERT_TRUE(CreateDirectoryA("C:\\Hidden", nullptr));
  ASSERT_TRUE(SetFileAttributesA("C:\\Hidden", FILE_ATTRIBUTE_HIDDEN));

  std::size_t blocks = ShellAllocatorBlocksInUse();
  ShellItem desktop = ShellDesktopItem();
  EXPECT_EQ(AnsiToUtf8(desktop.name), "桌面");
  EXPECT_FALSE(desktop.path.empty());  // the desktop is the user's desktop folder
  auto top = ShellItemChildren(desktop);
  ASSERT_GE(top.size(), 2u);
  EXPECT_EQ(Names(top)[0], "我的电脑");
  EXPECT_EQ(Names(top)[1], "网上邻居");
  EXPECT_TRUE(top[0].path.empty());
  EXPECT_TRUE(top[1].path.empty());

  // The floppy is named without touching it; a labelled drive shows its label.
  auto drives = ShellItemChildren(top[0]);
  // C: has neither a label nor a special name and shows only its letter, while the CD's label goes
  // before its letter.
  EXPECT_EQ(Names(drives), (std::vector<std::string>{"3.5 英寸软盘 (A:)", "(C:)", "PRODUCT (D:)"}));
  EXPECT_EQ(drives[0].driveType, DRIVE_REMOVABLE);
  // True without looking at the disk: the answer is that there may be children, not that there
  // are.
  EXPECT_TRUE(drives[0].mayHaveChildren);
  EXPECT_EQ(drives[1].path, "C:\\");

  auto folders = ShellItemChildren(drives[1]);
  const ShellItem* a = Find(folders, "A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->path, "C:\\A");
  EXPECT_TRUE(a->mayHaveChildren);
  ASSERT_NE(Find(folders, "b"), nullptr);
  // Only A holds a folder, Inner, so b has nothing to expand.
  EXPECT_FALSE(Find(folders, "b")->mayHaveChildren);
  EXPECT_EQ(Find(folders, "Hidden"), nullptr);
  // Both pointers lie in the same vector, so subtracting data() gives their positions. b was
  // created first, so creation order would fail.
  EXPECT_LT(a - folders.data(), Find(folders, "b") - folders.data());  // sorted, case ignored

  auto servers = ShellItemChildren(top[1]);
  // Two shares on one server give a single server entry; the shares appear one level below it.
  EXPECT_EQ(Names(servers), std::vector<std::string>{"SERVER"});
  auto shares = ShellItemChildren(servers[0]);
  EXPECT_EQ(Names(shares), (std::vector<std::string>{"Apps", "Setup"}));
  EXPECT_EQ(shares[1].path, "\\\\SERVER\\Setup");
  EXPECT_EQ(ShellAllocatorBlocksInUse(), blocks);  // the desktop folders' lists are freed
}

}  // namespace
