// The wizard behind the background window: placed on its client area, handing over after
// the ready page (hidden with KeepHidden, the step message posted, the choices copied),
// shown again on its last pages, and closed through the background window's leave question
// by Cancel, Esc, the close box and "否(&N)".
#include "ui/wizardstep.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "automation/driver.h"
#include "automation/transcript.h"
#include "forms/app/application.h"
#include "platform/kernel32/files.h"
#include "ui/mainform.h"
#include "wizardfixture.h"

namespace {

using namespace wizardtest;
using forms::Application;

// Runs the wizard under a real TMainForm, with the installation replaced by two hooks in
// StepForms(). Start() shows and activates the background window, which brings up the wizard in
// step 1. Next on the ready page posts the move to step 2, where the hooks supply an empty form
// and stand in for the installation; the message posted by the hook leads to step 3 and the
// wizard's last pages. Because these moves are posted, a test calls ProcessMessages before it
// checks their result.
class TFakeProgress : public TSetupChildForm {
 public:
  explicit TFakeProgress(forms::TApplication* owner) : TSetupChildForm(owner) {}
};

class WizardSteps : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    StepsStarted = false;
    // The table is emptied before anything is registered; doing it later would lose the hooks set
    // below.
    StepForms() = TStepForms();
    RegisterWizardStep();
    StepForms().CreateInstallForm = [](TMainForm&) {
      return Application->CreateForm<TFakeProgress>();
    };
    // The hook captures the fixture, so it must not stay in the table after the test; TearDown
    // clears it.
    StepForms().RunInstallSequence = [this](TSetupChildForm&) {
      ++installs_;
      // Noted while the installation runs, which proves that the wizard's choice was copied before
      // it and not afterwards.
      dirAtInstall_ = SetupState().InstallDir;
      forms::PostMessage(MainForm, WM_STARTNEXTSTEP);
    };
  }
  void TearDown() override {
    // The forms go first, while the hooks are still in place; only then is the table reset for the
    // next test.
    WizardTest::TearDown();
    StepForms() = TStepForms();
  }

  // The background window, shown and activated: the wizard comes up.
  TWizardForm& Start() {
    main_ = new TMainForm(Application);
    Application->SetMainForm(main_);
    main_->Show();
    // Called directly, so the wizard comes up without waiting for the window system to activate
    // the window.
    main_->OnActivate(main_);
    auto* step = dynamic_cast<TWizardStep*>(main_->Wizard());
    EXPECT_NE(step, nullptr);
    return step->Wizard();
  }

  // Presses Escape in the wizard, as the user does.
  static void PressEscape(TWizardForm& wizard) {
    // Sent straight to the wizard and handled before sendEvent returns, so neither keyboard focus
    // nor ProcessMessages is needed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&wizard, &press);
  }

  TMainForm* main_ = nullptr;
  int installs_ = 0;
  std::string dirAtInstall_;
};

TEST_F(WizardSteps, WalksToTheEndAndHandsOverTwice) {
  // Makes step 3 show the restart radio buttons and replace the finished text with the restart
  // question.
  SetupState().NeedRestart = true;
  TWizardForm& wizard = Start();
  EXPECT_TRUE(wizard.isVisible());
  EXPECT_EQ(wizard.OwnerWindow(), main_);
  // Centred on the background window's client area.
  EXPECT_EQ(wizard.Left(), main_->ClientWidth() / 2 - wizard.Width() / 2);
  EXPECT_EQ(wizard.Top(), main_->ClientHeight() / 2 - wizard.Height() / 2);

  // Five clicks pass license, information, directory and group and stop on the ready page.
  for (int i = 0; i < 5; ++i)
    wizard.NextButton->Click();
  ASSERT_EQ(wizard.CurrentPage, pgReady);
  // Changed only now, on the ready page, so the values can reach SetupState() only if the next
  // click copies them, not the leaving of the earlier pages.
  wizard.DirEdit->SetText("C:\\Chosen");
  wizard.GroupEdit->SetText("Group");
  wizard.NextButton->Click();  // "安装(&I)"
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_TRUE(wizard.KeepHidden);
  EXPECT_EQ(main_->CurStep, 1);  // the step message is posted, not sent
  Application->ProcessMessages();
  EXPECT_EQ(installs_, 1);
  EXPECT_EQ(dirAtInstall_, "C:\\Chosen");
  EXPECT_EQ(SetupState().GroupName, "Group");
  EXPECT_FALSE(SetupState().NoIconsChosen);
  Application->ProcessMessages();  // the installation's step message

  ASSERT_EQ(main_->CurStep, 3);
  EXPECT_TRUE(wizard.isVisible());
  EXPECT_FALSE(wizard.KeepHidden);
  EXPECT_EQ(wizard.CurrentPage, pgInfoAfter);
  EXPECT_TRUE(wizard.YesRadio->Visible());
  EXPECT_TRUE(wizard.NoRadio->Visible());
  EXPECT_EQ(
      U(wizard.FinishedLabel->Caption()),
      "要完成“星光记事本”的安装，安装程序必须重新启动您的计算机。您是否愿意现在立即重新启动？");
  wizard.NextButton->Click();
  EXPECT_EQ(wizard.CurrentPage, pgFinished);
  EXPECT_EQ(wizard.ActiveControl(), wizard.YesRadio);
  // YesRadio is checked from creation, so No has to be ticked for RestartChosen to end up false.
  wizard.NoRadio->AutomationCheck(true);
  wizard.NextButton->Click();  // "完成(&F)"
  EXPECT_FALSE(wizard.isVisible());
  // Finishing is posted as well: the wizard is hidden at once, but Closing is checked only after
  // the message has run.
  Application->ProcessMessages();
  EXPECT_TRUE(main_->Closing);
  EXPECT_FALSE(SetupState().RestartChosen);
  EXPECT_TRUE(SetupState().InstallationCompleted);
  EXPECT_EQ(Pages(),
            (std::vector<std::string>{"pgWelcome", "pgLicense", "pgInfoBefore", "pgSelectFolder",
                                      "pgSelectGroup", "pgReady", "pgInfoAfter", "pgFinished"}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WizardSteps, MinimisingDuringTheInstallationKeepsTheWizardHidden) {
  // This hook posts no message, so CurStep stays at 2 and the wizard stays hidden behind the
  // installation form.
  StepForms().RunInstallSequence = [](TSetupChildForm&) {};  // stays in step 2
  TWizardForm& wizard = Start();
  wizard.CurrentPage = pgReady;
  wizard.UpdatePage();
  wizard.NextButton->Click();
  Application->ProcessMessages();
  ASSERT_EQ(main_->CurStep, 2);
  // The application's handlers are called directly. Restoring must bring back the installation
  // form but not the wizard.
  Application->OnMinimize(Application);
  Application->OnRestore(Application);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_TRUE(main_->InstallForm()->isVisible());
}

TEST_F(WizardSteps, CancelEscapeCloseBoxAndNoAskTheLeaveQuestion) {
  // One answer for each question, used in order: Cancel, Esc and the close box get No, and
  // declining the license gets Yes. This replaces the empty script started in SetUp.
  automation::StartScript(
      "answer no 退出安装\nanswer no 退出安装\nanswer no 退出安装\nanswer yes 退出安装\n");
  TWizardForm& wizard = Start();
  wizard.CancelButton->Click();
  EXPECT_TRUE(wizard.isVisible());
  PressEscape(wizard);
  EXPECT_TRUE(wizard.isVisible());
  wizard.close();  // the close box
  EXPECT_TRUE(wizard.isVisible());
  EXPECT_FALSE(main_->Closing);
  wizard.NextButton->Click();
  ASSERT_EQ(wizard.CurrentPage, pgLicense);
  EXPECT_EQ(U(wizard.CancelButton->Caption()), "否(&N)");
  wizard.CancelButton->Click();  // declines the license: Yes to the question ends setup
  // True without a ProcessMessages call: leaving through the question takes effect within the
  // click, unlike finishing through the last page.
  EXPECT_TRUE(main_->Closing);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_FALSE(SetupState().InstallationCompleted);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  for (const auto& box : boxes)
    EXPECT_EQ(box["caption"], "退出安装");
  EXPECT_EQ(installs_, 0);
}

TEST_F(WizardSteps, TheCloseBoxOnTheLastPagesEndsAtOnceWithoutTheReadme) {
  // Without this text step 3 opens directly on the finished page, and that page has no Back.
  SetupState().InfoAfterText = "";
  auto readme = std::make_unique<TFileItem>();
  readme->DestName = "{app}\\README.TXT";
  // An entry with this flag is what makes the readme box appear on the finished page.
  readme->Flags = fxReadmeFile;
  SetupState().FileEntries.push_back(std::move(readme));
  TWizardForm& wizard = Start();
  wizard.DirEdit->SetText("C:\\App");
  wizard.CurrentPage = pgReady;
  wizard.UpdatePage();
  wizard.NextButton->Click();
  // The first call runs the step 2 message and with it the installation hook; the second delivers
  // the message that the hook posted, which leads to step 3.
  Application->ProcessMessages();
  Application->ProcessMessages();
  ASSERT_EQ(main_->CurStep, 3);
  EXPECT_EQ(wizard.CurrentPage, pgFinished);
  EXPECT_TRUE(wizard.ShowReadmeCheck->Visible());
  EXPECT_FALSE(wizard.BackButton->Visible());
  EXPECT_FALSE(wizard.CancelButton->Visible());
  PressEscape(wizard);  // no Cancel button on the last pages: Esc does nothing
  EXPECT_TRUE(wizard.isVisible());
  wizard.close();
  EXPECT_TRUE(main_->Closing);
  EXPECT_EQ(main_->CurStep, 3);  // the finishing actions of step 4 never ran
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WizardSteps, WithoutAnInstallationStepSetupEndsAndSaysSo) {
  // Cleared after SetUp has filled it in and before Start(), so step 2 has no way to make its
  // form.
  StepForms().CreateInstallForm = nullptr;
  TWizardForm& wizard = Start();
  wizard.CurrentPage = pgReady;
  wizard.UpdatePage();
  wizard.NextButton->Click();
  Application->ProcessMessages();
  EXPECT_TRUE(main_->Closing);
  EXPECT_FALSE(SetupState().InstallationCompleted);
  // The reason goes to the transcript as a single note; only part of its wording is compared.
  const auto notes = transcript_.Events("note");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0]["text"].get<std::string>().find("the installation"), std::string::npos);
}

}  // namespace
