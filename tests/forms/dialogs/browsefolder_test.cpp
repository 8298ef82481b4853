// The folder browser window behind SHBrowseForFolderA: what the callback is told and in
// which order, the display name of the choice, and a tree rooted at a given folder.
#include "forms/dialogs/browsefolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "forms/app/application.h"
#include "forms/graphics/qtext.h"
#include "platform/kernel32/files.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace forms;

// The literals in this source are UTF-8, while captions and tree paths are compared as the forms'
// own byte strings, so Chinese text goes through QString first.
std::string Ansi(const char* utf8) {
  return FromQString(QString::fromUtf8(utf8));
}

// Has to be called before the browser is opened, because SHBrowseForFolderA returns only when the
// window is done. The timer fires inside that modal loop and tries again every millisecond until
// the active modal widget is a visible browser window. It is stopped before act runs, so act is
// called once, and deleted later because its own handler is still executing.
void WhenBrowserShows(std::function<void(TBrowseFolderForm*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* form = dynamic_cast<TBrowseFolderForm*>(QApplication::activeModalWidget());
    if (!form || !form->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(form);
  });
  timer->start();
}

// The address of the test's vector travels through BROWSEINFOA::lParam and comes back as data, so
// the vector must outlive the call.
int Log(win::HWND, win::UINT msg, win::LPARAM lParam, win::LPARAM data) {
  char path[win::MAX_PATH] = "";
  // Only a selection change carries an item list in lParam. For other messages path stays empty,
  // so the initialisation message is logged as "1:" and choosing the drive as "2:C:\".
  if (msg == win::BFFM_SELCHANGED)
    win::SHGetPathFromIDListA(reinterpret_cast<win::LPCITEMIDLIST>(lParam), path);
  reinterpret_cast<std::vector<std::string>*>(data)->push_back(std::to_string(msg) + ":" + path);
  return 0;
}

class BrowseFolder : public ::testing::Test {
 protected:
  static win::MachineOptions Win95() {
    win::MachineOptions options;
    options.profile = "win95";
    return options;
  }
  void SetUp() override {
    EnsureTestApplication();  // installs the browser window
    // The machine is a member of the fixture, so it exists before SetUp makes this folder. The
    // test with the given root looks for it below C:.
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Disks", nullptr));
  }
  testsupport::TempMachine machine_{Win95()};
};

TEST_F(BrowseFolder, TellsTheCallbackItIsUpThenEachSelection) {
  std::vector<std::string> log;
  std::string title = Ansi("请指定下一张盘的路径。");
  // Filled beforehand, so the check for "(C:)" proves that the call wrote the display name.
  char name[win::MAX_PATH] = "junk";
  win::BROWSEINFOA info;
  info.lpszTitle = title.c_str();
  info.pszDisplayName = name;
  info.ulFlags = win::BIF_RETURNONLYFSDIRS;
  info.lpfn = &Log;
  info.lParam = reinterpret_cast<win::LPARAM>(&log);
  std::string desktopPath = win::ShellDesktopItem().path;
  WhenBrowserShows([&](TBrowseFolderForm* form) {
    EXPECT_EQ(form->TitleLabel->Caption(), title);
    EXPECT_TRUE(form->OKButton->Enabled());  // the desktop is a file-system folder
    EXPECT_TRUE(form->FolderTree->AutomationSelect(Ansi("桌面\\我的电脑\\(C:)")));
    form->OKButton->Click();
  });
  win::LPITEMIDLIST list = win::SHBrowseForFolderA(&info);
  ASSERT_NE(list, nullptr);
  win::ILFree(list);
  EXPECT_STREQ(name, "(C:)");
  // Three entries in a fixed order: the window is up, the desktop is selected at the start, then
  // the drive is chosen by AutomationSelect. Pressing OK adds no further entry.
  EXPECT_EQ(log, (std::vector<std::string>{"1:", "2:" + desktopPath, "2:C:\\"}));
}

TEST_F(BrowseFolder, ShowsOnlyTheTreeBelowAGivenRoot) {
  // The test owns this list and frees it only after the call, since info merely points to it.
  win::LPITEMIDLIST root = win::CreatePathItemList("C:\\");
  win::BROWSEINFOA info;
  info.pidlRoot = root;
  std::vector<std::string> top;
  WhenBrowserShows([&](TBrowseFolderForm* form) {
    ASSERT_EQ(form->FolderTree->TopCount(), 1);
    TTreeNode* node = form->FolderTree->TopItem(0);
    top.push_back(node->Text());
    for (int i = 0; i < node->Count(); ++i)
      top.push_back(node->Item(i)->Text());
    form->CancelButton->Click();
  });
  // Cancel gives a null list, so there is no result to free here.
  EXPECT_EQ(win::SHBrowseForFolderA(&info), nullptr);
  win::ILFree(root);
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top[0], "(C:)");
  EXPECT_NE(std::find(top.begin(), top.end(), "Disks"), top.end());
}

}  // namespace
