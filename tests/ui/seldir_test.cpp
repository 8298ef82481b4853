// The directory choice of the insert-disk prompt: the program's own dialog on older Windows,
// the shell's folder browser on the new shell; what the caller gets back in each.
#include "ui/seldir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

#include "automation/driver.h"
#include "automation/testutil.h"
#include "common/platformfunc.h"
#include "forms/dialogs/browsefolder.h"
#include "forms/testutil.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "resources/registration.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempMachine;

// Acts on the dialog of type T once it is up as a modal window.
template <class T>
void WhenDialogShows(std::function<void(T*)> act) {
  // SelectDirectory blocks while its dialog is up, so this must be called first and `act` then
  // runs from inside that call. `act` has to end the dialog, or SelectDirectory does not return.
  auto* timer = new QTimer(qApp);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // The cast gives null both when no modal window is up and when it is of another type; either
    // way the timer tries again a millisecond later.
    auto* form = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!form || !form->isVisible()) return;
    // Stopped before `act` runs, so events handled inside it cannot call it a second time.
    timer->stop();
    timer->deleteLater();
    act(form);
  });
  timer->start();
}

// A key pressed and released in a widget, as the user types it.
void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

win::MachineOptions Profile(const char* name) {
  win::MachineOptions options;
  options.profile = name;
  return options;
}

class SelectDirectoryTest : public ::testing::Test {
 protected:
  // The machine is built in the constructor, before SetUp runs, so that everything there already
  // sees the chosen Windows version.
  explicit SelectDirectoryTest(const char* profile) : machine_(Profile(profile)) {}
  void SetUp() override {
    EnsureTestApplication();
    resources::RegisterBitmapResources();
    // The two profiles have different shells, so the flag is worked out again for each test once
    // its machine exists.
    InitNewShellFlag();
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Disks", nullptr));
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Disks\\Disk2", nullptr));
    // A fixed current directory gives the dialog a known place to start from when the caller's
    // folder does not exist.
    ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
  }
  TempMachine machine_;
};

// Windows NT 3.51: the program's own dialog.
class OwnDialog : public SelectDirectoryTest {
 protected:
  OwnDialog() : SelectDirectoryTest("nt351") {}
};

TEST_F(OwnDialog, ConfirmsTheListsFolder) {
  ASSERT_FALSE(HasNewShell());
  std::string dir = "C:\\Disks";
  WhenDialogShows<TSelDirForm>([](TSelDirForm* form) {
    EXPECT_EQ(form->Caption(), win::Utf8ToAnsi("选择目录"));
    EXPECT_EQ(form->SelectDirectoryLabel->Caption(), win::Utf8ToAnsi("请指定下一张盘的路径。"));
    EXPECT_EQ(form->OKButton->Caption(), win::Utf8ToAnsi("确认"));
    EXPECT_EQ(form->CancelButton->Caption(), win::Utf8ToAnsi("取消"));
    EXPECT_EQ(form->ClientWidth(), 257);
    EXPECT_EQ(form->ClientHeight(), 233);
    EXPECT_EQ(form->DirEdit->Text(), "C:\\Disks");
    // Moving the list also rewrites the edit. The picture is taken after this, so the golden image
    // shows Disk2.
    form->DirList->SetDirectory("C:\\Disks\\Disk2");
    EXPECT_EQ(form->DirEdit->Text(), "C:\\Disks\\Disk2");
    EXPECT_TRUE(MatchesGolden(RenderWidget(form), "seldir_form"));
    form->OKButton->Click();
  });
  EXPECT_TRUE(SelectDirectory(dir));
  EXPECT_EQ(dir, "C:\\Disks\\Disk2");
}

TEST_F(OwnDialog, ReturnsTypedTextUncheckedAndCancelOrEscapeKeepTheCallers) {
  std::string dir = "C:\\Disks";
  WhenDialogShows<TSelDirForm>([](TSelDirForm* form) {
    // The machine has no such folder; the text still comes back exactly as typed, because Enter
    // confirms without looking at the disk.
    form->DirEdit->AutomationSetText("X:\\Not\\There");
    PressKey(form->DirEdit, Qt::Key_Return);
  });
  EXPECT_TRUE(SelectDirectory(dir));
  EXPECT_EQ(dir, "X:\\Not\\There");

  for (bool escape : {false, true}) {
    // Set again on each pass, so that the check below cannot be satisfied by what an earlier
    // dialog left behind.
    dir = "C:\\Disks";
    WhenDialogShows<TSelDirForm>([escape](TSelDirForm* form) {
      // The text is changed first, so a refusal that still handed back the edit's contents would
      // show up as C:\Other.
      form->DirEdit->AutomationSetText("C:\\Other");
      if (escape)
        PressKey(form->DirEdit, Qt::Key_Escape);
      else
        form->CancelButton->Click();
    });
    EXPECT_FALSE(SelectDirectory(dir));
    EXPECT_EQ(dir, "C:\\Disks");
  }
}

TEST_F(OwnDialog, AMissingFolderLeavesTheListWhereItStarted) {
  std::string dir = "C:\\Nowhere\\Disk3";
  std::string shown, listed;
  WhenDialogShows<TSelDirForm>([&](TSelDirForm* form) {
    // Copied out while the dialog is up, since its controls should not be touched after
    // SelectDirectory returns.
    shown = form->DirEdit->Text();
    listed = form->DirList->Directory();
    form->CancelButton->Click();
  });
  EXPECT_FALSE(SelectDirectory(dir));
  // Neither Nowhere nor Disk3 exists, so the dialog shows C:\, the current directory from SetUp,
  // while the caller's own text survives the cancel.
  EXPECT_EQ(shown, "C:\\");
  EXPECT_EQ(listed, "C:\\");
  EXPECT_EQ(dir, "C:\\Nowhere\\Disk3");
}

// Windows 95: the shell's folder browser.
class FolderBrowser : public SelectDirectoryTest {
 protected:
  FolderBrowser() : SelectDirectoryTest("win95") {}
  void SetUp() override {
    SelectDirectoryTest::SetUp();
    // Counted after the base SetUp, so TearDown compares only what the test itself allocated and
    // freed.
    blocks_ = win::ShellAllocatorBlocksInUse();
  }
  void TearDown() override {
    automation::StopScript();
    // The item list the browser returned is freed, whatever the outcome.
    EXPECT_EQ(win::ShellAllocatorBlocksInUse(), blocks_);
  }
  std::size_t blocks_ = 0;
};

TEST_F(FolderBrowser, ChoosingADriveFolderReturnsItsPath) {
  ASSERT_TRUE(HasNewShell());
  std::string dir = "C:\\Elsewhere";
  WhenDialogShows<forms::TBrowseFolderForm>([](forms::TBrowseFolderForm* form) {
    EXPECT_EQ(form->Caption(), win::Utf8ToAnsi("浏览文件夹"));
    EXPECT_EQ(form->TitleLabel->Caption(), win::Utf8ToAnsi("请指定下一张盘的路径。"));
    // The tree is addressed by the names it displays, from the desktop down, converted to the code
    // page its items use.
    EXPECT_TRUE(form->FolderTree->AutomationSelect(win::Utf8ToAnsi("桌面\\我的电脑\\(C:)\\Disks")));
    EXPECT_TRUE(form->OKButton->Enabled());
    EXPECT_TRUE(MatchesGolden(RenderWidget(form), "seldir_browser"));
    form->OKButton->Click();
  });
  EXPECT_TRUE(SelectDirectory(dir));
  // The result is the file system path, not the chain of displayed names, and it replaces the
  // caller's C:\Elsewhere.
  EXPECT_EQ(dir, "C:\\Disks");
}

TEST_F(FolderBrowser, MyComputerCannotBeConfirmedAndCancelKeepsTheText) {
  std::string dir = "C:\\Disks";
  // Starts as true so that the check below fails if the dialog never came up.
  bool okEnabled = true;
  WhenDialogShows<forms::TBrowseFolderForm>([&](forms::TBrowseFolderForm* form) {
    // My Computer is a shell folder without a path of its own, so there is nothing to return and
    // OK stays disabled.
    ASSERT_TRUE(form->FolderTree->AutomationSelect(win::Utf8ToAnsi("我的电脑")));
    okEnabled = form->OKButton->Enabled();
    // Enter presses the default button only when it can be pressed.
    PressKey(form->FolderTree, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    form->CancelButton->Click();
  });
  EXPECT_FALSE(SelectDirectory(dir));
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(dir, "C:\\Disks");
}

TEST_F(FolderBrowser, AScriptDrivesItAndTheTranscriptShowsIt) {
  automationtest::TTempTranscript transcript;
  // The script takes the place of the timer helper: it waits for the caption, selects in the tree
  // by control name and clicks OK. It must be started before the blocking call.
  automation::StartScript(
      "wait 浏览文件夹\n"
      "select FolderTree \"桌面\\我的电脑\\(C:)\\Disks\\Disk2\"\n"
      "click OKButton\n");
  std::string dir;
  EXPECT_TRUE(SelectDirectory(dir));
  EXPECT_EQ(dir, "C:\\Disks\\Disk2");
  auto forms = transcript.Events("form");
  // One event for the browser appearing and one for it going away, in that order.
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0]["form"], "TBrowseFolderForm");
  EXPECT_EQ(forms[0]["caption"], "浏览文件夹");
  EXPECT_EQ(forms[0]["visible"], true);
  EXPECT_EQ(forms[1]["visible"], false);
}

}  // namespace
