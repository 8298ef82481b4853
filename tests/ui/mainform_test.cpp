// The background window's step sequence with stand-in wizard and progress forms: choices
// copied between steps, the run list and its error box, the last pages, the leave-setup
// question, a missing form ending the sequence, and child windows kept hidden.
#include "ui/mainform.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "automation/driver.h"
#include "automation/transcript.h"
#include "forms/app/application.h"
#include "forms/core/keys.h"
#include "install/childform.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/files.h"
#include "platform/shell32/shellexec.h"
#include "setup/state.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"
#include "ui/stepforms.h"

namespace {

using namespace forms;

// Reads a host file whole, in binary mode so that line ends arrive unchanged. A file that cannot
// be opened gives an empty string, so a log that was never written compares equal to "".
std::string ReadFile(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Once the system menu pops up: its entries' texts (UTF-8), then the About entry is chosen
// (or the menu closed).
void ChooseFromSystemMenu(std::vector<std::string>& entries, bool chooseAbout) {
  // The timer has to be running before the caller sends the event that opens the menu, because the
  // menu is handled while that event is still being delivered. `entries` is held by reference and
  // must outlive the timer.
  auto* timer = new QTimer(qApp);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [timer, &entries, chooseAbout] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // No menu is up yet: the timer keeps running and looks again at the next tick.
    if (!menu) return;
    // Stopped before anything is chosen, since the About box can run events of its own and another
    // tick would then collect the entries twice. The timer is deleted later because its own
    // handler is still running.
    timer->stop();
    timer->deleteLater();
    QAction* about = nullptr;
    for (QAction* action : menu->actions()) {
      // A separator is recorded as "-". `about` ends up as the last entry that is no separator, so
      // this helper relies on About standing last in the menu.
      entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
      if (!action->isSeparator()) about = action;
    }
    if (chooseAbout && about) about->trigger();
    menu->close();
  });
  timer->start();
}

// A bare child form, used both as the wizard's window and as the progress window.
class TFakeChild : public TSetupChildForm {
 public:
  explicit TFakeChild(TApplication* owner) : TSetupChildForm(owner) {}
};

// A wizard that answers with fixed choices and records what the background window asks.
class FakeWizard : public TStepWizard {
 public:
  // Application creates the form and TearDown frees it along with the others; `form_` is a plain
  // pointer that this class never deletes.
  explicit FakeWizard(TMainForm&) : form_(Application->CreateForm<TFakeChild>()) {}
  TSetupChildForm& Form() override { return *form_; }
  std::string DirText() const override { return "C:\\App"; }
  std::string GroupText() const override { return "Group"; }
  bool NoIconsChecked() const override { return true; }
  bool RestartYesChecked() const override { return true; }
  bool ShowReadmeChecked() const override { return true; }
  void OfferRestart(const std::string& text) override { restartText = text; }
  void OfferReadme() override { readmeOffered = true; }
  // Keeps the argument as a number: 6 when there is a text to show after the installation, 7 when
  // there is none. A value of 0 means the call never came.
  void GoToLastPages(bool infoAfter) override { lastPages = infoAfter ? 6 : 7; }

  std::string restartText;
  bool readmeOffered = false;
  int lastPages = 0;

 private:
  TFakeChild* form_;
};

// The setup state, the step hooks and the started flag are global, so SetUp puts them back to a
// known state for each test and installs hooks that build the fakes.
class MainFormSteps : public testsupport::MachineTest {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    transcript_ = machine_.Dir() + "/transcript.jsonl";  // one per test process
    automation::OpenTranscript(transcript_);
    TSetupState& state = SetupState();
    // Assigning through the base reference resets just the TSetupData part. Members that
    // TSetupState itself adds would keep their values from an earlier test unless they are set one
    // by one.
    static_cast<TSetupData&>(state) = TSetupData();
    state.SetupHeader.ProductName = "Demo";
    state.NeedRestart = false;
    state.ReadmeFile.clear();
    state.InstallationCompleted = false;
    state.InstallDir = state.GroupName = "";
    // Cleared so that the first OnActivate of each test starts the sequence again.
    StepsStarted = false;
    StepForms() = TStepForms();
    // The hook also keeps the wizard in `wizard_`, so tests can read what it was asked; the
    // pointer is null until OnActivate has run the first step.
    StepForms().CreateWizard = [this](TMainForm& m) { return wizard_ = new FakeWizard(m); };
    StepForms().CreateInstallForm = [](TMainForm&) {
      return Application->CreateForm<TFakeChild>();
    };
    // Takes the place of the installation. The step message is posted, not sent, so the move to
    // step 3 waits for ProcessMessages and a test can look at the state in between.
    StepForms().RunInstallSequence = [this](TSetupChildForm&) {
      ++installs_;
      PostMessage(MainForm, WM_STARTNEXTSTEP);
    };
  }
  void TearDown() override {
    automation::StopScript();
    automation::OpenTranscript("");
    // Freeing a form frees the windows it owns: take the list afresh each time.
    while (!Application->AllForms().empty())
      Application->AllForms().back()->Free();
    // The hooks capture this fixture by pointer, so they must be gone before the fixture is
    // destroyed.
    StepForms() = TStepForms();
  }

  // A file entry flagged as the readme, installed as {app}\NAME.
  static void AddReadmeEntry(const std::string& name) {
    // This adds only the entry, not the file itself: a test that wants the readme to open has to
    // write it. With C:\App as the directory, "README.TXT" becomes C:\App\README.TXT.
    auto readme = std::make_unique<TFileItem>();
    readme->DestName = "{app}\\" + name;
    readme->Flags = fxReadmeFile;
    SetupState().FileEntries.push_back(std::move(readme));
  }

  TMainForm* MakeMainForm() {
    // The form belongs to Application, so tests never delete it themselves.
    auto* form = new TMainForm(Application);
    Application->SetMainForm(form);
    return form;
  }

  // Reads the file afresh at each call, so boxes shown since the last call are included. The lines
  // stay raw JSON text, which is why searches below must use JSON's escapes.
  std::vector<std::string> Transcript() {
    std::ifstream in(transcript_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  std::string transcript_;
  FakeWizard* wizard_ = nullptr;
  int installs_ = 0;
};

TEST_F(MainFormSteps, RunsTheWholeSequenceOnce) {
  TSetupState& state = SetupState();
  AddReadmeEntry("README.TXT");
  // ONE.EXE gets no flag and TWO.EXE gets rxDontWait, which is what separates "wait" from "nowait"
  // in the expected list.
  for (const char* name : {"{app}\\ONE.EXE", "{app}\\TWO.EXE"}) {
    auto run = std::make_unique<TRunItem>();
    run->FileName = name;
    run->Parameters = "/x {app}";
    run->Flags = std::string(name).find("TWO") != std::string::npos ? rxDontWait : 0;
    state.RunEntries.push_back(std::move(run));
  }
  std::vector<std::string> started;
  StepForms().ExecuteProgram = [&](const std::string& file, const std::string& params,
                                   const std::string&, bool wait, const std::function<void()>&) {
    started.push_back(file + " " + params + (wait ? " wait" : " nowait"));
    TExecuteResult result;
    // The call has already been added to `started`, so the size is 1 for ONE.EXE, which fails with
    // error 193, and 2 for TWO.EXE, which starts.
    result.Started = started.size() == 2;
    result.ErrorCode = 193;
    return result;
  };
  // The readme has to exist on the machine, or leaving the finished page would show an error box
  // and log no opened document.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
  machine_.WriteHostFile("C:\\App\\README.TXT", "read me");
  automation::StartScript("");

  TMainForm* form = MakeMainForm();
  form->OnActivate(form);
  ASSERT_EQ(form->CurStep, 1);
  ASSERT_NE(wizard_, nullptr);
  EXPECT_TRUE(wizard_->Form().isVisible());
  EXPECT_EQ(wizard_->Form().OwnerWindow(), form);
  form->OnActivate(form);  // a second activation does not start again
  EXPECT_EQ(form->CurStep, 1);

  // Perform handles the message before it returns: the wizard's choices are in the state and the
  // installation has run, while the message it posted is still waiting.
  form->Perform(WM_STARTNEXTSTEP);  // the wizard leaves the ready page
  EXPECT_EQ(state.InstallDir, "C:\\App");
  EXPECT_EQ(state.GroupName, "Group");
  EXPECT_TRUE(state.NoIconsChosen);
  EXPECT_EQ(installs_, 1);
  Application->ProcessMessages();  // the installation's step message arrives
  EXPECT_EQ(form->CurStep, 3);
  EXPECT_EQ(form->InstallForm(), nullptr);
  // Both programs appear in entry order with {app} filled in, so the failure of the first does not
  // keep the second from running.
  EXPECT_EQ(started, (std::vector<std::string>{"C:\\App\\ONE.EXE /x C:\\App wait",
                                               "C:\\App\\TWO.EXE /x C:\\App nowait"}));
  EXPECT_TRUE(wizard_->readmeOffered);
  EXPECT_EQ(state.ReadmeFile, "C:\\App\\README.TXT");
  EXPECT_EQ(wizard_->lastPages, 7);

  form->Perform(WM_STARTNEXTSTEP);  // the finished page is left
  // The readme is opened on leaving the finished page, not when it is offered; the log line shows
  // it going to Notepad.
  EXPECT_EQ(ReadFile(win::DocumentLogPath()),
            "open \"C:\\App\\README.TXT\" C:\\WINNT\\NOTEPAD.EXE C:\\App\\README.TXT\n");
  EXPECT_TRUE(form->Closing);
  EXPECT_TRUE(state.InstallationCompleted);

  const auto lines = Transcript();
  int boxes = 0;
  for (const auto& line : lines) {
    if (line.find("\"messagebox\"") == std::string::npos) continue;
    ++boxes;
    // JSON doubles each backslash and writes a line break as \r\n in letters, so the literal
    // escapes them once more. The match stops after "#193: " and leaves the system's error
    // description open.
    EXPECT_NE(line.find("无法运行文件：\\r\\nC:\\\\App\\\\ONE.EXE\\r\\n\\r\\n错误 #193: "),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"mkStop\""), std::string::npos) << line;
  }
  // One box for ONE.EXE; TWO.EXE started and shows none.
  EXPECT_EQ(boxes, 1);
}

TEST_F(MainFormSteps, RestartQuestionReplacesTheReadme) {
  TSetupState& state = SetupState();
  // A restart and a readme entry are both present here: the restart question wins and ReadmeFile
  // stays empty. The text after the installation is what makes the last pages begin at 6 instead
  // of 7.
  state.NeedRestart = true;
  state.InfoAfterText = "after";
  AddReadmeEntry("README.TXT");
  TMainForm* form = MakeMainForm();
  form->OnActivate(form);
  form->Perform(WM_STARTNEXTSTEP);
  Application->ProcessMessages();
  ASSERT_EQ(form->CurStep, 3);
  EXPECT_FALSE(wizard_->readmeOffered);
  EXPECT_TRUE(state.ReadmeFile.empty());
  // The text reaches the wizard in the program's code page and is converted for the comparison
  // with this UTF-8 source.
  EXPECT_EQ(win::AnsiToUtf8(wizard_->restartText),
            "要完成“Demo”的安装，安装程序必须重新启动您的计算机。您是否愿意现在立即重新启动？");
  EXPECT_EQ(wizard_->lastPages, 6);
  form->Perform(WM_STARTNEXTSTEP);
  EXPECT_TRUE(state.RestartChosen);
}

TEST_F(MainFormSteps, ClosingTheFinishedPageEndsACompletedInstallation) {
  automation::StartScript("");
  TMainForm* form = MakeMainForm();
  form->OnActivate(form);
  form->Perform(WM_STARTNEXTSTEP);
  Application->ProcessMessages();
  ASSERT_EQ(form->CurStep, 3);
  form->Close();  // the wizard's close box ends here, without the step message of Finish
  EXPECT_TRUE(form->Closing);
  EXPECT_TRUE(SetupState().InstallationCompleted);
}

TEST_F(MainFormSteps, LeavingDuringTheWizardAsksFirst) {
  // Answers are matched by the box's caption and used in order: the first CloseQuery gets No, the
  // second gets Yes.
  automation::StartScript("answer no 退出安装\nanswer yes 退出安装\n");
  TMainForm* form = MakeMainForm();
  form->OnActivate(form);
  EXPECT_FALSE(form->CloseQuery());
  EXPECT_EQ(form->CurStep, 1);
  EXPECT_TRUE(wizard_->Form().isVisible());
  // CloseQuery only reports whether closing is allowed, so the form can still be used after the
  // Yes.
  EXPECT_TRUE(form->CloseQuery());
  form->RunningPrograms = true;  // no question while programs run
  EXPECT_FALSE(form->CloseQuery());
  int questions = 0;
  for (const auto& line : Transcript())
    if (line.find("\"mkQuestion\"") != std::string::npos &&
        line.find("安装尚未完成。如果您现在退出，程序将不会被安装。") != std::string::npos)
      ++questions;
  // Three CloseQuery calls but two questions: the one made while programs run is refused silently.
  EXPECT_EQ(questions, 2);
}

TEST_F(MainFormSteps, MissingFormEndsTheSequenceWithoutAQuestion) {
  // Without this hook there is no progress form, so the step after the wizard has nothing to show
  // and the sequence ends.
  StepForms().CreateInstallForm = nullptr;
  automation::StartScript("");
  TMainForm* form = MakeMainForm();
  form->OnActivate(form);
  form->Perform(WM_STARTNEXTSTEP);
  EXPECT_TRUE(form->Closing);
  // Closing alone does not mean success; this flag tells an ended sequence from a finished
  // installation.
  EXPECT_FALSE(SetupState().InstallationCompleted);
  for (const auto& line : Transcript())
    EXPECT_EQ(line.find("messagebox"), std::string::npos);
}

TEST_F(MainFormSteps, RestoringKeepsKeepHiddenWindowsHidden) {
  TMainForm* form = MakeMainForm();
  form->Show();
  auto* wizard = Application->CreateForm<TFakeChild>();
  auto* progress = Application->CreateForm<TFakeChild>();
  wizard->Show();
  progress->Show();
  ASSERT_EQ(progress->OwnerWindow(), form);
  EXPECT_EQ(progress->Palette(), form->Palette());
  wizard->KeepHidden = true;
  // The handlers are called directly, so the test does not depend on a window manager really
  // minimizing anything.
  Application->OnMinimize(Application);
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_FALSE(progress->isVisible());
  Application->OnRestore(Application);
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_TRUE(progress->isVisible());
  // Clearing the flag shows nothing by itself; the next restore brings the wizard back.
  wizard->KeepHidden = false;
  Application->OnRestore(Application);
  EXPECT_TRUE(wizard->isVisible());
}

TEST_F(MainFormSteps, ReadmeThatCannotBeOpenedShowsTheError) {
  // The entry names a file that is never written, so the open on leaving the finished page fails.
  AddReadmeEntry("MISSING.TXT");
  automation::StartScript("");
  TMainForm* form = MakeMainForm();
  form->OnActivate(form);
  form->Perform(WM_STARTNEXTSTEP);
  Application->ProcessMessages();
  ASSERT_EQ(form->CurStep, 3);
  form->Perform(WM_STARTNEXTSTEP);
  EXPECT_TRUE(form->Closing);  // setup ends normally
  int boxes = 0;
  for (const auto& line : Transcript())
    if (line.find("\"mkStop\"") != std::string::npos &&
        line.find("试图打开 Readme 时发生错误。") != std::string::npos)
      ++boxes;
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(ReadFile(win::DocumentLogPath()), "");
}

TEST_F(MainFormSteps, AboutIsOfferedOnAltSpaceAndInTheContextMenu) {
  automation::StartScript("");
  TMainForm* form = MakeMainForm();
  form->Show();
  std::vector<std::string> entries;
  ChooseFromSystemMenu(entries, true);
  QKeyEvent altSpace(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, " ");
  // The menu has been shown, read and closed by the time sendEvent returns, so the entries can be
  // compared at once.
  QCoreApplication::sendEvent(form, &altSpace);
  EXPECT_EQ(entries, (std::vector<std::string>{"-", "关于安装程序(&A)..."}));

  // The helper appends, so the first menu's entries have to go before the count below.
  entries.clear();
  ChooseFromSystemMenu(entries, true);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                              form->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(form, &menuEvent);
  EXPECT_EQ(entries.size(), 2u);

  // While programs run the entry does nothing; closing the menu does nothing either.
  form->RunningPrograms = true;
  // The helper still triggers About here; that no box follows shows up only in the count at the
  // end.
  ChooseFromSystemMenu(entries, true);
  QCoreApplication::sendEvent(form, &menuEvent);
  form->RunningPrograms = false;
  ChooseFromSystemMenu(entries, false);
  QCoreApplication::sendEvent(form, &menuEvent);

  int abouts = 0;
  for (const auto& line : Transcript()) {
    if (line.find("\"messagebox\"") == std::string::npos) continue;
    EXPECT_NE(line.find("\"kind\":\"mkInfo\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"caption\":\"关于安装程序\""), std::string::npos) << line;
    EXPECT_NE(line.find("安装程序 1.0"), std::string::npos) << line;
    ++abouts;
  }
  // Four menus were opened: About was chosen freely in two, while programs ran in the third, and
  // not at all in the fourth, which makes 1 + 1 + 0 + 0 boxes.
  EXPECT_EQ(abouts, 2);
}

TEST_F(MainFormSteps, KeysAreSwallowed) {
  TMainForm* form = MakeMainForm();
  form->Show();
  auto* child = Application->CreateForm<TFakeChild>();
  child->Show();
  // `key` is a copy that OnKeyDown can change by reference; a value of 0 afterwards means the key
  // was consumed.
  for (unsigned short key : {static_cast<unsigned short>('A'), VK_SPACE, VK_RETURN}) {
    form->OnKeyDown(form, key, 0);
    EXPECT_EQ(key, 0);
  }
  EXPECT_TRUE(child->isVisible());
}

}  // namespace
