// The progress window: its layout, owner and place, the gauge maximum, the undo log's header
// fields, the close query from every way of closing, the gauge rule and the status events.
#include "install/installform.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <climits>

#include "automation/driver.h"
#include "installtest.h"

namespace {

using namespace install_test;

// Adds nothing to the fixture; it only gives these tests their own suite name. Form() makes the
// window at its first call and the window takes its maximum from the package then, so a test adds
// its entries before that call.
class InstallFormTest : public InstallTest {};

TEST_F(InstallFormTest, IsLaidOutAsDesigned) {
  TInstallForm& form = Form();
  EXPECT_EQ(U(form.Caption()), "安装");
  EXPECT_EQ(form.ClientWidth(), 313);
  EXPECT_EQ(form.ClientHeight(), 113);
  EXPECT_EQ(form.BorderStyle(), forms::bsDialog);
  form.HandleNeeded();  // the window is owned by the background window once it exists
  EXPECT_EQ(form.OwnerWindow(), forms::Application->MainForm());
  // A plain table, so that a failed position is reported with the control's name instead of a line
  // shared by four controls.
  const struct {
    forms::TControl* control;
    const char* name;
    forms::TRect bounds;
  } controls[] = {
      {form.StatusLabel, "StatusLabel", forms::Bounds(8, 8, 297, 16)},
      {form.FilenameLabel, "FilenameLabel", forms::Bounds(8, 24, 297, 16)},
      {form.ProgressGauge, "ProgressGauge", forms::Bounds(8, 50, 297, 21)},
      {form.CancelButton, "CancelButton", forms::Bounds(120, 81, 73, 23)},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(c.control->Name(), c.name);
    EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.name;
    EXPECT_EQ(forms::GetParentForm(c.control), &form) << c.name;
  }
  EXPECT_FALSE(form.StatusLabel->AutoSize());
  EXPECT_FALSE(form.StatusLabel->ShowAccelChar());
  EXPECT_EQ(U(form.CancelButton->Caption()), "取消");
  EXPECT_TRUE(form.CancelButton->Cancel());
  EXPECT_EQ(form.CancelButton->ModalResult(), forms::mrCancel);
  const forms::TFont& font = form.ProgressGauge->Font();
  EXPECT_EQ(font.Name, "MS Sans Serif");
  EXPECT_EQ(font.Height, -11);
  EXPECT_EQ(font.Style, unsigned(forms::fsBold));
  EXPECT_EQ(font.Color, forms::clBlack);
  EXPECT_EQ(form.ProgressGauge->MinValue(), 0);
  EXPECT_EQ(form.ProgressGauge->Progress(), 0);
}

TEST_F(InstallFormTest, IsCentredOnTheBackgroundWindowButNeverOffItsTopLeft) {
  // The numbers fit half the difference between the background's size and the 313 by 113 client
  // area: (640 - 313) / 2 = 163.5 is expected as 164, and (601 - 113) / 2 is exactly 244. In the
  // last case both differences are negative, 200 - 313 and 100 - 113, and the place is held at 0,
  // 0.
  const struct {
    int width, height, left, top;
  } cases[] = {{640, 480, 164, 184}, {800, 601, 244, 244}, {200, 100, 0, 0}};
  for (const auto& c : cases) {
    // StartMachine frees the previous progress window and clears form_, so Form() below makes a
    // new one. The background gets its size in between, before there is a window to place.
    StartMachine(win::MachineOptions());
    forms::Application->MainForm()->SetBounds(0, 0, c.width, c.height);
    TInstallForm& form = Form();
    EXPECT_EQ(form.Left(), c.left) << c.width;
    EXPECT_EQ(form.Top(), c.top) << c.height;
  }
}

TEST_F(InstallFormTest, GaugeMaximumCountsIconsFileBytesAndTheSettingsSteps) {
  struct Case {
    int icons;
    std::vector<std::int32_t> sizes;
    bool ini, reg;
    std::int64_t max;
  };
  // Each icon counts 1000, each file its compressed size, and the INI and registry steps 1000
  // each: two icons, 30 bytes and both steps give 4030. Three files of INT_MAX bytes go past 32
  // bits, hence the 64-bit maximum.
  const Case cases[] = {
      {0, {}, false, false, 0},
      {2, {10, 20}, true, true, 2000 + 30 + 2000},
      {0, {100, -5}, true, false, 1100},  // a negative size counts nothing
      {1, {INT_MAX, INT_MAX, INT_MAX}, false, true, 1000 + 3 * std::int64_t(INT_MAX) + 1000},
  };
  for (const Case& c : cases) {
    // A package of its own, apart from SetupState(), so no window is needed. Only the lists are
    // filled; the header's counts stay untouched, and the maximum must come from the lists.
    TSetupData data;
    for (int i = 0; i < c.icons; ++i)
      data.IconEntries.push_back(std::make_unique<TIconItem>());
    for (std::int32_t size : c.sizes) {
      data.FileEntries.push_back(std::make_unique<TFileItem>());
      data.FileEntries.back()->CompressedSize = size;
    }
    if (c.ini) data.IniEntries.push_back(std::make_unique<TIniItem>());
    if (c.reg) data.RegEntries.push_back(std::make_unique<TRegItem>());
    EXPECT_EQ(InstallProgressMax(data), c.max);
  }
}

TEST_F(InstallFormTest, ProgressFollowsTheGaugeRule) {
  // One INI and one registry entry make a maximum of 1000 + 1000 = 2000; they must be there before
  // Form() reads the package.
  AddIni("C:\\a.ini", "S", "k", "v", 0);
  AddReg(0x80000001, "Software\\A", "", rdKeyOnly, "", 0);
  TInstallForm& form = Form();
  EXPECT_EQ(form.ProgressMax(), 2000);
  EXPECT_EQ(form.ProgressGauge->MaxValue(), 2000);
  form.AdvanceProgress(1500);
  EXPECT_EQ(form.ProgressGauge->Progress(), 1500);  // the first change is shown at once
  // 1500 + 1000 would be 2500.
  form.AdvanceProgress(1000);                       // kept within the maximum
  EXPECT_EQ(form.Progress(), 2000);
  // The second change may fall within the frame begun by the first, so the gauge could still stand
  // at 1500 without this call.
  form.FlushProgressPaint();
  EXPECT_EQ(form.ProgressGauge->Progress(), 2000);
  // The lower end is held as well: a negative value becomes 0. Only the form's own count is read,
  // because the gauge may still be waiting for its next painting.
  form.SetProgress(-3);
  EXPECT_EQ(form.Progress(), 0);
}

// Within a frame of the last painting, the file name and the gauge wait for the next change
// after the frame, the next status or a prompt; nothing is lost.
TEST_F(InstallFormTest, ChangesWithinAFrameAreShownWithTheNextStatus) {
  // Gives the gauge a maximum of 1000. With an empty package it would be 0, and the 300 below
  // would be cut to nothing.
  AddIni("C:\\a.ini", "S", "k", "v", 0);
  TInstallForm& form = Form();
  // However slowly the test runs; and longer than any host has been up, since the first
  // change must show at once whatever the steady clock's count since boot.
  form.SetProgressFrame(std::chrono::hours(24 * 365 * 100));
  // The first name is painted at once and begins the frame. The name and the gauge share that
  // frame, so the second name and the 300 both wait, although the gauge itself has not been
  // painted yet.
  form.ShowFilename("C:\\App\\one.txt");
  form.ShowFilename("C:\\App\\two.txt");
  form.AdvanceProgress(300);
  EXPECT_EQ(form.FilenameLabel->Caption(), "C:\\App\\one.txt");
  EXPECT_EQ(form.ProgressGauge->Progress(), 0);
  form.ShowStatus("正在更新 INI 文件...");
  EXPECT_EQ(form.FilenameLabel->Caption(), "C:\\App\\two.txt");
  EXPECT_EQ(form.ProgressGauge->Progress(), 300);
}

TEST_F(InstallFormTest, WaitProgressWaitsForTheGauge) {
  AddIni("C:\\a.ini", "S", "k", "v", 0);
  TInstallForm& form = Form();
  // The value waited for is the full maximum that the single INI entry gives, so the one advance
  // below reaches it.
  Script("wait-progress 1000\n");
  form.AdvanceProgress(1000);
  automation::TAutomationDriver* driver = automation::Driver();
  // Nothing else in the test runs the event loop, so it is turned here by hand. The 500 rounds of
  // 5 ms bound the wait to some 2.5 seconds at the least, and a driver that never finishes fails
  // the test instead of hanging it.
  for (int i = 0; i < 500 && !driver->Finished(); ++i) {
    QThread::msleep(5);
    forms::Application->ProcessMessages();
  }
  EXPECT_TRUE(driver->Finished());
  EXPECT_FALSE(driver->Failed());
}

TEST_F(InstallFormTest, ATotalBeyondTheGaugesRangeIsShownInProportion) {
  for (int i = 0; i < 3; ++i) {
    // The sizes sum to 3 * 2147483647 = 6442450941, more than an int can hold, and must be in the
    // state before the window is made.
    SetupState().FileEntries.push_back(std::make_unique<TFileItem>());
    SetupState().FileEntries.back()->CompressedSize = INT_MAX;
  }
  TInstallForm& form = Form();
  EXPECT_EQ(form.ProgressMax(), 3 * std::int64_t(INT_MAX));
  // A total cut down to 32 bits could come out negative or zero; the value is also the divisor
  // below.
  EXPECT_GT(form.ProgressGauge->MaxValue(), 0);
  form.AdvanceProgress(form.ProgressMax() / 2);
  // Only the ratio is compared, so the test does not depend on the scale chosen for the gauge. The
  // tolerance covers the rounding to whole gauge units.
  EXPECT_NEAR(double(form.ProgressGauge->Progress()) / form.ProgressGauge->MaxValue(), 0.5, 1e-6);
  // Half the total plus the whole total overshoots, so this also checks that the upper limit holds
  // for a scaled gauge.
  form.AdvanceProgress(form.ProgressMax());
  form.FlushProgressPaint();
  EXPECT_EQ(form.ProgressGauge->Progress(), form.ProgressGauge->MaxValue());
}

TEST_F(InstallFormTest, UndoLogCarriesTheProductAndTheRights) {
  for (bool admin : {true, false}) {
    win::MachineOptions options;
    options.admin = admin;
    // The rights belong to the machine, so each round needs a new one; this also drops the window
    // made for the previous rights.
    StartMachine(options);
    TInstallForm& form = Form();
    // Read straight after creation with no step run, so the window itself must have filled the
    // header fields. Both names are in code page 936 and are compared without conversion.
    EXPECT_EQ(form.UndoLog.AppName, SetupState().SetupHeader.ProductName);
    EXPECT_EQ(form.UndoLog.AdminInstall, admin);
    // Still empty although the state already names C:\App as the install directory.
    EXPECT_TRUE(form.UndoLog.AppDir.empty());
  }
}

// Cancel, Esc and the close box all ask the leave-setup question; No changes nothing, Yes
// requests the cancel but the window stays; after success it closes without a question.
TEST_F(InstallFormTest, EveryCloseAsksUntilTheInstallationHasFinished) {
  const std::vector<std::pair<const char*, std::function<void(TInstallForm&)>>> ways = {
      {"Cancel", [](TInstallForm& f) { f.CancelButton->Click(); }},
      {"Esc",
       [](TInstallForm& f) {
         // sendEvent delivers the key before it returns, so the event may live on the stack and
         // the question has been answered by the time the lambda ends.
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(&f, &esc);
       }},
      {"close box", [](TInstallForm& f) { f.close(); }},
  };
  for (const auto& [name, close] : ways) {
    StartMachine(win::MachineOptions());
    TInstallForm& form = Form();
    form.Show();
    // Must follow StartMachine, which installs an empty script of its own. The two answers are
    // meant for the two closes below, in this order.
    Script("answer no 退出安装\nanswer yes 退出安装\n");
    close(form);
    EXPECT_FALSE(form.CancelRequested) << name;
    EXPECT_TRUE(form.isVisible()) << name;
    close(form);
    EXPECT_TRUE(form.CancelRequested) << name;
    EXPECT_TRUE(form.isVisible()) << name;
    const auto boxes = Events("messagebox");
    // Stops here on a wrong count. Each round has a new machine and transcript, so the count
    // starts from zero for each way of closing.
    ASSERT_EQ(boxes.size(), 2u) << name;
    for (const std::string& box : boxes) {
      EXPECT_NE(box.find("\"kind\":\"mkQuestion\""), std::string::npos) << box;
      EXPECT_NE(box.find("\"caption\":\"退出安装\""), std::string::npos) << box;
      // The transcript holds JSON, so a line break in the message appears as the four characters
      // \r\n written out, hence the doubled backslashes.
      EXPECT_NE(box.find("安装尚未完成。如果您现在退出，程序将不会被安装。\\r\\n\\r\\n"
                         "您可以在其它时候再次运行安装程序以完成安装。\\r\\n\\r\\n退出安装？"),
                std::string::npos)
          << box;
      EXPECT_NE(box.find("\"buttons\":\"yesno\""), std::string::npos) << box;
    }
    // Set by hand in place of running the whole install sequence.
    form.InstallFinished = true;
    close(form);
    EXPECT_FALSE(form.isVisible()) << name;
    // Still the two boxes from before, so the last close asked nothing.
    EXPECT_EQ(Boxes(), 2) << name;
  }
}

TEST_F(InstallFormTest, TheQuestionDefaultsToNo) {
  TInstallForm& form = Form();
  form.Show();
  form.CancelButton->Click();  // the script gives every box its default button
  EXPECT_FALSE(form.CancelRequested);
  // Checks who answered as well as what: the answer came from the box's default button and not
  // from a script line.
  EXPECT_EQ(Boxes("\"answer\":\"no\",\"by\":\"default\""), 1);
}

TEST_F(InstallFormTest, StatusTextsGoToTheLabelAndTheTranscript) {
  TInstallForm& form = Form();
  form.Show();
  // Captions are kept in code page 936 while the transcript is UTF-8, so the text goes in through
  // A() and the label is read back through U().
  form.ShowStatus(A("正在建立目录..."));
  form.ShowFilename("C:\\App\\file.txt");
  EXPECT_EQ(U(form.StatusLabel->Caption()), "正在建立目录...");
  EXPECT_EQ(form.FilenameLabel->Caption(), "C:\\App\\file.txt");
  // The whole list is compared, so ShowFilename must not have written a status event of its own.
  EXPECT_EQ(Events("status"),
            std::vector<std::string>{"{\"event\":\"status\",\"text\":\"正在建立目录...\"}"});
  const auto forms = Events("form");
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms.back(),
            "{\"event\":\"form\",\"form\":\"TInstallForm\",\"caption\":\"安装\",\"visible\":true}");
}

TEST_F(InstallFormTest, TheReferenceLivesAsLongAsTheWindow) {
  TInstallForm& form = Form();
  EXPECT_EQ(InstallForm, &form);
  EXPECT_EQ(&CurrentInstallForm(), &form);
  form.Free();
  // Free has destroyed the window. The fixture's pointer would dangle, and a later Form() would
  // hand it out again.
  form_ = nullptr;
  EXPECT_EQ(InstallForm, nullptr);
  EXPECT_THROW(CurrentInstallForm(), Exception);
}

}  // namespace
