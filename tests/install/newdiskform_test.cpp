// The insert-disk dialog: its layout, texts and picture, OK with a folder that lacks the file,
// Cancel with the leave question, blanks around the path, and Browse through the folder
// choice the user interface registers.
#include "install/newdiskform.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "install/slices.h"
#include "resources/registration.h"
#include "slicetest.h"

namespace {

using namespace install_test;

using TDialogAction = std::function<void(TNewDiskForm*)>;

// Acts on the dialog while it is up as the modal window, one action at a time: the next one
// runs once the dialog has handled the button of the previous one (its close query done).
void WhenDialogShows(std::vector<TDialogAction> actions) {
  // AskForDisk blocks in its modal loop, so the actions have to be queued beforehand and run from
  // a timer inside that loop. The timer therefore outlives this function and belongs to the
  // application.
  auto* timer = new QTimer(qApp);
  timer->setInterval(1);
  // Shared because the lambda holds its captures by value and as const, yet the position must move
  // on from tick to tick.
  auto next = std::make_shared<std::size_t>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, actions, next] {
    auto* form = dynamic_cast<TNewDiskForm*>(QApplication::activeModalWidget());
    // A modal result that is already set means the last button is still being handled; acting now
    // would hit a dialog about to close or to ask its question.
    if (!form || !form->isVisible() || form->ModalResult() != forms::mrNone) return;
    // Stopped before the last action runs, since that action may open a nested event loop in which
    // another tick would index past the end. The list must hold at least one action.
    if (*next + 1 == actions.size()) {
      timer->stop();
      // The timer is in the middle of its own signal here, so it cannot be deleted directly.
      timer->deleteLater();
    }
    // The position moves on before the action is called, so a tick during a nested loop cannot
    // start the same action twice.
    actions[(*next)++](form);
  });
  timer->start();
}

class NewDiskFormTest : public InstallTest {
 protected:
  void SetUp() override {
    // The base comes first: it makes the machine that the file is put on.
    InstallTest::SetUp();
    resources::RegisterBitmapResources();
    PutFile(*machine_, "C:\\Disk2\\SETUP.2", SliceBytes(""));
  }
  void TearDown() override {
    // The browse test registers a lambda that refers to a local variable; left registered, it
    // would outlive that variable.
    SetDiskBrowseProc(nullptr);
    InstallTest::TearDown();
  }
};

TEST_F(NewDiskFormTest, ShowsItsTextsAndPictureAndReturnsTheFolderWithoutBlanks) {
  WhenDialogShows({[](TNewDiskForm* form) {
    EXPECT_EQ(U(form->Caption()), "安装程序需要下一张盘");
    EXPECT_EQ(U(form->SelectDiskLabel->Caption()),
              "请插入2号盘然后单击“确认”。\r\n\r\n如果文件在这张盘上可以在 文件夹 找到,"
              "而不是在以下的显示,输入正确的路径或单击\".浏览\".");
    EXPECT_EQ(U(form->PathLabel->Caption()), "路径(&P)：");
    EXPECT_EQ(U(form->BrowseButton->Caption()), "浏览(&B)...");
    EXPECT_EQ(U(form->OKButton->Caption()), "确认");
    EXPECT_EQ(U(form->CancelButton->Caption()), "取消");
    EXPECT_EQ(form->ClientWidth(), 377);
    EXPECT_EQ(form->ClientHeight(), 169);
    EXPECT_EQ(form->PathEdit->Text(), "C:\\Setup");
    // Compared before the path is edited, because the edit field is part of the picture.
    EXPECT_TRUE(MatchesGolden(RenderWidget(form), "install_newdisk"));
    form->PathEdit->AutomationSetText("   C:\\Disk2\t ");
    form->OKButton->Click();
  }});
  std::string directory = "C:\\Setup";
  EXPECT_TRUE(AskForDisk(2, "SETUP.2", directory));
  // The blanks and the tab are gone and a trailing backslash has been added.
  EXPECT_EQ(directory, "C:\\Disk2\\");
  EXPECT_EQ(Boxes(), 0);
}

// "路径(&P)：" shows its accelerator underlined, not the "&", and Alt+P puts the caret into
// the path field.
TEST_F(NewDiskFormTest, PathLabelAcceleratorFocusesThePathField) {
  WhenDialogShows({[](TNewDiskForm* form) {
    EXPECT_TRUE(form->PathLabel->ShowAccelChar());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));  // shortcuts act in the active window
    // Moves the focus away first, so that the path field can only have it afterwards through the
    // accelerator.
    form->OKButton->SetFocus();
    QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(form->PathEdit->Focused());
    form->CancelButton->Click();
  }});
  // The Cancel above raises the leave question. A no would keep the dialog up with no action left
  // to close it, and AskForDisk would not return.
  Script("answer yes 退出安装\n");
  std::string directory = "C:\\Setup";
  EXPECT_FALSE(AskForDisk(2, "SETUP.2", directory));
}

TEST_F(NewDiskFormTest, OKWithoutTheFileKeepsTheDialogAfterSayingWhere) {
  // Windows NT 3.51 says "目录" where 4.0 says "文件夹".
  for (std::uint16_t version : {0x0400, 0x0333}) {
    SetupState().WindowsVersion = version;
    const std::string word = version >= 0x0400 ? "文件夹" : "目录";
    Script("answer ok 不能在\n");
    WhenDialogShows({[](TNewDiskForm* form) {
                       // The box is expected to name C:\Nowhere, so the blanks must be trimmed and
                       // the ".." resolved before the message is built.
                       form->PathEdit->AutomationSetText(" C:\\Empty\\..\\Nowhere ");
                       form->OKButton->Click();
                     },
                     [](TNewDiskForm* form) {
                       form->PathEdit->AutomationSetText("C:\\Disk2");
                       form->OKButton->Click();
                     }});
    std::string directory = "C:\\Setup";
    EXPECT_TRUE(AskForDisk(2, "SETUP.2", directory));
    EXPECT_EQ(directory, "C:\\Disk2\\");
    const std::vector<std::string> boxes = Events("messagebox");
    ASSERT_FALSE(boxes.empty());
    // The transcript is JSON: quotes in the message are written \" and each backslash is doubled.
    EXPECT_NE(
        boxes.back().find(
            "文件 \\\"SETUP.2\\\" 不能在 \\\"C:\\\\Nowhere\\\" 找到. 请插入正确的盘或选择其它 " +
            word + "."),
        std::string::npos)
        << boxes.back();
  }
  // Both rounds share one machine and transcript, so this is one box for each version.
  EXPECT_EQ(Boxes("不能在"), 2);
}

TEST_F(NewDiskFormTest, CancelAsksToLeaveNoKeepsTheDialogYesLeaves) {
  Script("answer no 退出安装\nanswer yes 退出安装\n");
  WhenDialogShows({[](TNewDiskForm* form) { form->CancelButton->Click(); },
                   [](TNewDiskForm* form) { form->CancelButton->Click(); }});
  std::string directory = "C:\\Setup";
  EXPECT_FALSE(AskForDisk(2, "SETUP.2", directory));
  // Leaving must not touch the caller's directory.
  EXPECT_EQ(directory, "C:\\Setup");
  EXPECT_EQ(Boxes("退出安装"), 2);
}

TEST_F(NewDiskFormTest, LeavingTheDialogIsTheSilentAbortOfFindSliceFile) {
  SetupState().SourceDir = "C:\\Setup";
  DataFiles().CurrentSourceDir = "C:\\Setup";
  // The answer stands before the key, because the key press is what brings up the question it is
  // for.
  Script("wait 安装程序需要下一张盘\nanswer yes 退出安装\nkey Escape\n");
  EXPECT_THROW(FindSliceFile(3), EAbort);
  // The current source directory stays as it was when the search is abandoned.
  EXPECT_EQ(DataFiles().CurrentSourceDir, "C:\\Setup");
}

TEST_F(NewDiskFormTest, BrowseFillsThePathFromTheRegisteredChoice) {
  std::string offered;
  SetDiskBrowseProc([&offered](std::string& directory, forms::TForm&) {
    offered = directory;
    directory = "C:\\Disk2";
    return true;
  });
  WhenDialogShows({[](TNewDiskForm* form) {
    form->PathEdit->AutomationSetText("  C:\\Setup ");
    form->BrowseButton->Click();
    EXPECT_EQ(form->PathEdit->Text(), "C:\\Disk2");
    form->OKButton->Click();
  }});
  std::string directory = "C:\\Setup";
  EXPECT_TRUE(AskForDisk(2, "SETUP.2", directory));
  // The choice is offered the path as edited in the field, with its blanks removed.
  EXPECT_EQ(offered, "C:\\Setup");
  EXPECT_EQ(directory, "C:\\Disk2\\");
}

}  // namespace
