/*
 * Runs short scripts through the automation driver against a real form and checks what they did to
 * it. A fixture builds a fresh form for each of its tests. Its Run helper starts a script and
 * processes events until the driver has finished or failed, and the tests then compare control
 * states, handler counts and, in some cases, the events of a temporary transcript. Tests that need
 * a short command timeout start the script themselves, so that the timeout is set before events
 * are processed. The last test needs no form and checks how a timeout is read from text.
 */
#include "automation/driver.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cstdio>

#include "automation/testutil.h"
#include "forms/app/application.h"
#include "forms/dialogs/messagebox.h"
#include "forms/graphics/qtext.h"
#include "forms/testutil.h"
#include "forms/widgets/button.h"
#include "forms/widgets/checkbox.h"
#include "forms/widgets/combobox.h"
#include "forms/widgets/edit.h"
#include "forms/widgets/listbox.h"
#include "forms/widgets/radiobutton.h"

namespace {

using namespace forms;
using namespace automation;

// Caption and text arguments of the form library are in its ANSI encoding, while the literals here
// are UTF-8. Without this conversion the script's captions would not match those of the form.
std::string Ansi(const char* utf8) {
  return FromQString(QString::fromUtf8(utf8));
}

// The names set here are what the scripts use to address the controls. The handlers only count, so
// a test can tell that a command raised the user's event and did not merely change the state.
class TPageForm : public TForm {
 public:
  explicit TPageForm(TApplication* owner) : TForm(owner) {
    SetClientWidth(300);
    SetClientHeight(200);
    DirEdit = new TEdit(this);
    DirEdit->SetName("DirEdit");
    DirEdit->SetMaxLength(255);
    DirEdit->OnChange = [this](TObject*) { ++editChanges; };
    NoIconsCheck = new TCheckBox(this);
    NoIconsCheck->SetName("NoIconsCheck");
    NoIconsCheck->OnClick = [this](TObject*) { ++checkClicks; };
    YesRadio = new TRadioButton(this);
    YesRadio->SetName("YesRadio");
    GroupList = new TListBox(this);
    GroupList->SetName("GroupList");
    // Beta is added first but ends at index 1 because the list sorts, so a selection by order of
    // insertion would show up as index 0.
    GroupList->SetSorted(true);
    GroupList->Items().Add("Beta");
    GroupList->Items().Add("Alpha");
    GroupList->OnClick = [this](TObject*) { ++listClicks; };
    DriveList = new TComboBox(this);
    DriveList->SetName("DriveList");
    DriveList->Items().Add("c: ");
    DriveList->Items().Add("d: CD");
    DriveList->OnChange = [this](TObject*) { ++comboChanges; };
    NextButton = new TButton(this);
    NextButton->SetName("NextButton");
    // KeysGoToTheActiveForm relies on this: Enter pressed while DirEdit has the focus must reach
    // the default button.
    NextButton->SetDefault(true);
    NextButton->SetBounds(200, 160, 75, 23);
    NextButton->OnClick = [this](TObject*) { ++nextClicks; };
  }
  TEdit* DirEdit;
  TCheckBox* NoIconsCheck;
  TRadioButton* YesRadio;
  TListBox* GroupList;
  TComboBox* DriveList;
  TButton* NextButton;
  int editChanges = 0, checkClicks = 0, listClicks = 0, comboChanges = 0, nextClicks = 0;
};

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    form = new TPageForm(nullptr);
  }
  // The script stops before the form is freed, so that no pending command can act on a form that
  // is gone.
  void TearDown() override {
    StopScript();
    form->Free();
  }
  // The failure handler is attached after StartScript returns but before events are processed, so
  // a failure during the run leaves its message in the failure member. The result of ProcessUntil
  // is dropped, so callers must check Finished themselves and can print that message when it is
  // false.
  TAutomationDriver* Run(const std::string& script) {
    TAutomationDriver* driver = StartScript(script);
    driver->OnFailure = [this](const std::string& m) { failure = m; };
    formstest::ProcessUntil([driver] { return driver->Finished() || driver->Failed(); });
    return driver;
  }
  TPageForm* form;
  std::string failure;
};

TEST_F(AutomationTest, CommandsActOnTheNamedControlsAsTheUserWould) {
  automationtest::TTempTranscript transcript;
  // The form appears only once events are being processed, so the script's first wait begins with
  // no matching caption on the screen.
  QTimer::singleShot(20, [this] {
    form->SetCaption(Ansi("欢迎"));
    form->Show();
  });
  int boxAnswer = 0;
  // This replaces the counting handler of the form, hence the increment by hand. The box opens
  // inside the click, and only after it is answered do the caption and the progress change that
  // the last two script commands wait for. A progress of 120 satisfies wait-progress 100, so the
  // wait is for at least that value.
  form->NextButton->OnClick = [&](TObject*) {
    ++form->nextClicks;
    boxAnswer = MessageBoxA(form, Ansi("目录已经存在，继续吗？"), "c", MB_YESNO | MB_DEFBUTTON2);
    form->SetCaption("Done");
    ReportProgress(120);
  };
  // The answer command stands before the click because the box asks for its answer while the click
  // is still being handled.
  TAutomationDriver* driver =
      Run("wait 欢迎\n"
          "set DirEdit \"C:\\Program Files\\应用\"\n"
          "check NoIconsCheck on\n"
          "check YesRadio on\n"
          "select GroupList Beta\n"
          "select DriveList \"d: CD\"\n"
          "answer yes 目录已经存在\n"
          "click NextButton\n"
          "wait Done\n"
          "wait-progress 100\n");
  ASSERT_TRUE(driver->Finished()) << failure;
  EXPECT_FALSE(driver->Failed());
  EXPECT_EQ(form->DirEdit->Text(), Ansi("C:\\Program Files\\应用"));
  // Only a lower bound, since entering one text may raise more than one change; the clicks and
  // selections below must count exactly once.
  EXPECT_GE(form->editChanges, 1);
  EXPECT_TRUE(form->NoIconsCheck->Checked());
  EXPECT_EQ(form->checkClicks, 1);
  EXPECT_TRUE(form->YesRadio->Checked());
  EXPECT_EQ(form->GroupList->ItemIndex(), 1);  // sorted: Alpha, Beta
  EXPECT_EQ(form->listClicks, 1);
  EXPECT_EQ(form->DriveList->ItemIndex(), 1);
  EXPECT_EQ(form->comboChanges, 1);
  EXPECT_EQ(form->nextClicks, 1);
  // The box's default is its second button, No, so Yes can only have come from the script.
  EXPECT_EQ(boxAnswer, IDYES);
  auto boxes = transcript.Events("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["by"], "script");
}

TEST_F(AutomationTest, KeysGoToTheActiveForm) {
  form->Show();
  form->DirEdit->SetFocus();
  TAutomationDriver* driver = Run("key Enter\nkey Tab\n");
  ASSERT_TRUE(driver->Finished()) << failure;
  // The driver may finish before the click has arrived, so events are processed a little longer.
  formstest::ProcessUntil([this] { return form->nextClicks == 1; }, 100);
  EXPECT_EQ(form->nextClicks, 1);
}

TEST_F(AutomationTest, APictureShowsTheFormsAtTheirPlacesOnTheScreen) {
  TForm* bare = new TForm(nullptr);  // no controls: its colour shows everywhere
  bare->SetColor(clRed);
  // The form covers x 40 to 339 and y 30 to 229. The point (335, 225) therefore lies just inside
  // the far corner and (345, 235) just outside it. The fixture's own form is not shown here and
  // cannot cover either.
  bare->SetBounds(40, 30, 300, 200);
  bare->Show();
  const std::string file = testing::TempDir() + "anzhuang-picture.png";
  // A picture left by an earlier run must not be able to pass for the new one.
  std::remove(file.c_str());
  TAutomationDriver* driver = Run("picture " + file + "\n");
  ASSERT_TRUE(driver->Finished()) << failure;
  QImage picture(QString::fromStdString(file));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QGuiApplication::primaryScreen()->geometry().size());
  EXPECT_EQ(picture.pixelColor(45, 35), QColor(Qt::red));    // inside the form
  EXPECT_EQ(picture.pixelColor(335, 225), QColor(Qt::red));  // its far corner
  EXPECT_EQ(picture.pixelColor(20, 10), QColor(Qt::black));  // the screen around it
  EXPECT_EQ(picture.pixelColor(345, 235), QColor(Qt::black));
  bare->Free();
  std::remove(file.c_str());
}

TEST_F(AutomationTest, AControlThatShowsLaterIsWaitedFor) {
  form->Show();
  // The button exists but is hidden when the script starts, so the click has to be held back until
  // the timer shows it.
  form->NextButton->Hide();
  QTimer::singleShot(20, [this] { form->NextButton->Show(); });
  TAutomationDriver* driver = Run("click NextButton\n");
  ASSERT_TRUE(driver->Finished()) << failure;
  formstest::ProcessUntil([this] { return form->nextClicks == 1; }, 100);
  EXPECT_EQ(form->nextClicks, 1);
}

TEST_F(AutomationTest, ACommandThatCannotBeCarriedOutFailsWithAnError) {
  automationtest::TTempTranscript transcript;
  form->Show();
  // Started without Run, which would process events before the short timeout could be set.
  TAutomationDriver* driver = StartScript("# waits\nwait \"Never shown\"\n");
  driver->SetCommandTimeout(std::chrono::milliseconds(50));
  driver->OnFailure = [this](const std::string& m) { failure = m; };
  formstest::ProcessUntil([driver] { return driver->Failed(); });
  ASSERT_TRUE(driver->Failed());
  EXPECT_TRUE(automation::Failed());
  auto errors = transcript.Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["line"], 2);
  EXPECT_EQ(errors[0]["command"], "wait \"Never shown\"");
  EXPECT_NE(errors[0]["message"].get<std::string>().find("Never shown"), std::string::npos);
}

TEST_F(AutomationTest, ACommandTheControlCannotDoIsAFault) {
  form->Show();
  TAutomationDriver* driver = Run("check NextButton on\n");
  formstest::ProcessUntil([driver] { return driver->Failed(); }, 200);
  EXPECT_TRUE(driver->Failed());
  EXPECT_NE(failure.find("cannot do check"), std::string::npos) << failure;
  // An item that is not in the list is a fault too.
  StopScript();
  // The second script must not be judged by the message of the first.
  failure.clear();
  driver = Run("select GroupList Gamma\n");
  formstest::ProcessUntil([driver] { return driver->Failed(); }, 200);
  EXPECT_TRUE(driver->Failed());
}

TEST_F(AutomationTest, WithoutAScriptBoxesWaitForTheUser) {
  // With no script started, an Id of 0 means that nobody answers and the box has to wait for the
  // user.
  EXPECT_EQ(AskMessageBoxAnswer({"c", "t", MB_OK}).Id, 0);
  // An empty script is finished at once but still counts as a script, so boxes get their default
  // button. For retry and cancel with the second button as default that is Cancel.
  TAutomationDriver* driver = StartScript("");
  EXPECT_TRUE(driver->Finished());
  TBoxAnswer a = AskMessageBoxAnswer({"c", "t", MB_RETRYCANCEL | MB_DEFBUTTON2});
  EXPECT_EQ(a.Id, IDCANCEL);
  EXPECT_EQ(a.By, "default");
}

TEST_F(AutomationTest, AnEndedScriptDoesNotWaitForTheUserForever) {
  automationtest::TTempTranscript transcript;
  form->SetCaption(Ansi("欢迎"));
  form->Show();
  TAutomationDriver* driver = StartScript("wait 欢迎\n");
  driver->SetCommandTimeout(std::chrono::milliseconds(300));
  driver->OnFailure = [this](const std::string& m) { failure = m; };
  ASSERT_TRUE(formstest::ProcessUntil([driver] { return driver->Finished(); }));
  // Program code that handles messages is busy, not waiting: no failure however long.
  const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  // The loop lasts 600 ms, twice the command timeout, so a driver that measured only the time
  // since the script's end would fail here.
  while (std::chrono::steady_clock::now() < busyUntil) {
    Application->ProcessMessages();
    QThread::msleep(5);
  }
  EXPECT_FALSE(driver->Failed());
  // Waiting for the user ends the run.
  ASSERT_TRUE(formstest::ProcessUntil([driver] { return driver->Failed(); }));
  auto errors = transcript.Events("error");
  ASSERT_EQ(errors.size(), 1u);
  // The script has one line; its end is reported as the line after it.
  EXPECT_EQ(errors[0]["line"], 2);
  EXPECT_EQ(errors[0]["command"], "(end of script)");
  const std::string message = errors[0]["message"];
  EXPECT_NE(message.find("the script has ended"), std::string::npos) << message;
  EXPECT_NE(message.find("0.3 seconds"), std::string::npos) << message;
  EXPECT_NE(message.find("\"欢迎\" is waiting"), std::string::npos) << message;
}

TEST(ScriptTimeout, ComesFromSecondsText) {
  // Unset and empty text both give the default of 30000 ms. Fractions of a millisecond are cut
  // off: 1.2345 seconds become 1234 ms, and 0.0001 seconds become 0 ms, which is refused just like
  // a plain 0. Signs and exponents are refused too, as "-1" and "1e3" show.
  const struct {
    const char* text;
    long long ms;  // 0: refused
  } rows[] = {{nullptr, 30000}, {"", 30000},      {"2", 2000}, {"0.25", 250},
              {".5", 500},      {"1.2345", 1234}, {"0", 0},    {"-1", 0},
              {"abc", 0},       {"1e3", 0},       {".", 0},    {"0.0001", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text ? row.text : "(unset)");
    if (row.ms == 0)
      EXPECT_THROW(ScriptTimeoutFromText(row.text), EScriptError);
    else
      EXPECT_EQ(ScriptTimeoutFromText(row.text).count(), row.ms);
  }
}

}  // namespace
