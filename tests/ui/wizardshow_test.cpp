// The wizard's first show: the directory list at the nearest existing ancestor of the
// default directory, the command-line values honoured only when their pages are on, the
// Windows directory without an own application directory, the no-icons box, and later shows
// that change nothing.
#include <gtest/gtest.h>

#include "platform/kernel32/files.h"
#include "wizardfixture.h"

namespace {

using namespace wizardtest;

class WizardShow : public WizardTest {};

TEST_F(WizardShow, ListShowsTheNearestExistingAncestorOfTheDefaultDirectory) {
  SetupState().SetupHeader.DefaultDir = A("{pf}\\星光\\记事本\\1.0");
  TWizardForm* wizard = ShowWizard();
  EXPECT_EQ(wizard->DirList->Directory(), "C:\\Program Files");
  EXPECT_EQ(U(wizard->DirEdit->Text()), "C:\\Program Files\\星光\\记事本\\1.0");
  EXPECT_EQ(U(wizard->GroupEdit->Text()), "星光记事本");
  EXPECT_TRUE(wizard->NoIconsCheck->Visible());
  EXPECT_EQ(wizard->CurrentPage, pgWelcome);

  // Moving through the list writes the list's folder with the default directory's last
  // component, as stored.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Tools", nullptr));
  wizard->DirList->SetDirectory("C:\\Tools");
  EXPECT_EQ(wizard->DirEdit->Text(), "C:\\Tools\\1.0");
  wizard->DirList->SetDirectory("C:\\");
  EXPECT_EQ(wizard->DirEdit->Text(), "C:\\1.0");

  // Only the first show fills the fields.
  wizard->Hide();
  wizard->Show();
  EXPECT_EQ(wizard->DirEdit->Text(), "C:\\1.0");
}

TEST_F(WizardShow, AnExistingDefaultDirectoryIsShownItself) {
  SetupState().SetupHeader.DefaultDir = "C:\\Games";
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Games", nullptr));
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Games\\App", nullptr));
  SetupState().SetupHeader.DefaultDir = "C:\\Games\\App\\Sub";
  TWizardForm* wizard = ShowWizard();
  EXPECT_EQ(wizard->DirList->Directory(), "C:\\Games\\App");
  EXPECT_EQ(wizard->DirEdit->Text(), "C:\\Games\\App\\Sub");
}

TEST_F(WizardShow, CommandLineValuesCountOnlyWhenTheirPagesAreOn) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Games", nullptr));
  TSetupState& state = SetupState();
  state.CmdLineDir = "C:\\Games\\App";
  state.CmdLineGroup = "Games";
  struct Case {
    unsigned options;
    const char* dir;
    const char* listDir;
    const char* group;
  } cases[] = {
      {hoOwnAppDir, "C:\\Games\\App", "C:\\Games", "Games"},
      {hoOwnAppDir | hoNoDirPage, "C:\\Program Files\\星光记事本", "C:\\Program Files", "Games"},
      {hoOwnAppDir | hoNoGroupPage, "C:\\Games\\App", "C:\\Games", "星光记事本"},
      {0, "C:\\WINNT", nullptr, "Games"},  // no own directory: the Windows directory
  };
  for (const Case& c : cases) {
    state.SetupHeader.Options = c.options;
    TWizardForm* wizard = ShowWizard();
    EXPECT_EQ(U(wizard->DirEdit->Text()), c.dir) << c.options;
    if (c.listDir) {
      EXPECT_EQ(wizard->DirList->Directory(), c.listDir) << c.options;
    }
    EXPECT_EQ(U(wizard->GroupEdit->Text()), c.group) << c.options;
    EXPECT_FALSE(wizard->NoIconsCheck->Visible()) << c.options;
    wizard->Free();
  }
}

TEST_F(WizardShow, ADefaultGroupIsTakenAsStored) {
  SetupState().SetupHeader.DefaultGroup = "{pf}\\Group";
  TWizardForm* wizard = ShowWizard();
  EXPECT_EQ(wizard->GroupEdit->Text(), "{pf}\\Group");
}

}  // namespace
