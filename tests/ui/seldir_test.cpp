// The select-directory dialog: its layout and texts, and what the caller gets back.
#include "ui/seldir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/golden.h"
#include "support/machine_fixture.h"

namespace {

// Acts on the dialog once it is up as a modal window.
void WhenDialogShows(std::function<void(TSelDirForm*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* form = dynamic_cast<TSelDirForm*>(QApplication::activeModalWidget());
    if (!form || !form->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(form);
  });
  timer->start();
}

class SelectDirectoryDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Disks", nullptr));
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Disks\\Disk2", nullptr));
    ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
  }
  testing_support::TempMachine machine_;
};

TEST_F(SelectDirectoryDialog, ConfirmsTheListsFolder) {
  std::string dir = "C:\\Disks";
  WhenDialogShows([](TSelDirForm* form) {
    EXPECT_EQ(form->Caption(), win::Utf8ToAnsi("选择目录"));
    EXPECT_EQ(form->SelectDirectoryLabel->Caption(), win::Utf8ToAnsi("请指定下一张盘的路径。"));
    EXPECT_EQ(form->OKButton->Caption(), win::Utf8ToAnsi("确认"));
    EXPECT_EQ(form->CancelButton->Caption(), win::Utf8ToAnsi("取消"));
    EXPECT_EQ(form->ClientWidth(), 257);
    EXPECT_EQ(form->ClientHeight(), 233);
    EXPECT_EQ(form->DirEdit->Text(), "C:\\Disks");
    form->DirList->SetDirectory("C:\\Disks\\Disk2");
    EXPECT_EQ(form->DirEdit->Text(), "C:\\Disks\\Disk2");
    EXPECT_TRUE(MatchesGolden(RenderWidget(form), "seldir_form"));
    form->OKButton->Click();
  });
  EXPECT_TRUE(SelectDirectory(dir));
  EXPECT_EQ(dir, "C:\\Disks\\Disk2");
}

TEST_F(SelectDirectoryDialog, ReturnsTypedTextUncheckedAndCancelKeepsTheCallers) {
  std::string dir = "C:\\Disks";
  WhenDialogShows([](TSelDirForm* form) {
    form->DirEdit->AutomationSetText("X:\\Not\\There");
    form->OKButton->Click();
  });
  EXPECT_TRUE(SelectDirectory(dir));
  EXPECT_EQ(dir, "X:\\Not\\There");

  dir = "C:\\Disks";
  WhenDialogShows([](TSelDirForm* form) {
    form->DirEdit->AutomationSetText("C:\\Other");
    form->CancelButton->Click();
  });
  EXPECT_FALSE(SelectDirectory(dir));
  EXPECT_EQ(dir, "C:\\Disks");
}

TEST_F(SelectDirectoryDialog, AMissingFolderLeavesTheListWhereItStarted) {
  std::string dir = "C:\\Nowhere\\Disk3";
  std::string shown;
  WhenDialogShows([&](TSelDirForm* form) {
    shown = form->DirEdit->Text();
    form->CancelButton->Click();
  });
  EXPECT_FALSE(SelectDirectory(dir));
  EXPECT_EQ(shown, "C:\\");
  EXPECT_EQ(dir, "C:\\Nowhere\\Disk3");
}

}  // namespace
