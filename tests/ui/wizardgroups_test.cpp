// The program group page: the groups listed on both shells (Start menu folders, Program
// Manager's groups, nothing and no error without Program Manager), the edit and the list
// kept in step, and the no-icons box.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/core/strings.h"
#include "platform/kernel32/files.h"
#include "support/ddeint.h"
#include "wizardfixture.h"

namespace {

using namespace wizardtest;

std::vector<std::string> Items(const forms::TListBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Items().Count(); ++i)
    items.push_back(U(list.Items().Get(i)));
  return items;
}

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

class NewShellGroups : public WizardTest {};

TEST_F(NewShellGroups, ListsTheFirstLevelFoldersOfThePrograms) {
  const std::string programs = SetupState().CommonShellFolders[2];
  for (const char* dir : {"\\Games", "\\Games\\Cards", "\\游戏"})
    ASSERT_TRUE(win::CreateDirectoryA((programs + A(dir)).c_str(), nullptr)) << dir;
  machine_.WriteHostFile(programs + "\\Readme.lnk", "not a group");
  SetupState().SetupHeader.DefaultGroup = "Games";

  TWizardForm* wizard = ShowWizard();
  const std::vector<std::string> items = Items(*wizard->GroupList);
  EXPECT_TRUE(Contains(items, "Games"));
  EXPECT_TRUE(Contains(items, "游戏"));
  EXPECT_FALSE(Contains(items, "Cards"));
  EXPECT_FALSE(Contains(items, "Readme.lnk"));
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return forms::CompareText(A(a), A(b)) < 0;
  }));
  // Nothing is selected, although the edit holds a listed group's name.
  EXPECT_EQ(wizard->GroupList->ItemIndex(), -1);
  EXPECT_EQ(wizard->GroupEdit->Text(), "Games");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(NewShellGroups, EditAndListFollowEachOther) {
  const std::string programs = SetupState().CommonShellFolders[2];
  ASSERT_TRUE(win::CreateDirectoryA((programs + "\\Games").c_str(), nullptr));
  TWizardForm* wizard = ShowWizard();
  const int games = wizard->GroupList->Items().IndexOf("Games");
  ASSERT_GE(games, 0);

  // Typing a name that differs only in letter case selects the item; the edit keeps the text.
  wizard->GroupEdit->AutomationSetText("gAMES");
  EXPECT_EQ(wizard->GroupList->ItemIndex(), games);
  EXPECT_EQ(wizard->GroupEdit->Text(), "gAMES");
  wizard->GroupEdit->AutomationSetText("Games\\Sub");
  EXPECT_EQ(wizard->GroupList->ItemIndex(), -1);

  // Clicking an item writes its text, letter case included.
  wizard->GroupEdit->AutomationSetText("gAMES");
  ASSERT_TRUE(wizard->GroupList->AutomationSelect("Games"));
  EXPECT_EQ(wizard->GroupEdit->Text(), "Games");
  EXPECT_EQ(wizard->GroupList->ItemIndex(), games);

  // No icons: both disabled and greyed, the selection gone; unticked they come back.
  ASSERT_TRUE(wizard->NoIconsCheck->AutomationCheck(true));
  EXPECT_FALSE(wizard->GroupEdit->Enabled());
  EXPECT_FALSE(wizard->GroupList->Enabled());
  EXPECT_EQ(wizard->GroupEdit->Color(), forms::clBtnFace);
  EXPECT_EQ(wizard->GroupList->Color(), forms::clBtnFace);
  EXPECT_EQ(wizard->GroupList->ItemIndex(), -1);
  ASSERT_TRUE(wizard->NoIconsCheck->AutomationCheck(false));
  EXPECT_TRUE(wizard->GroupEdit->Enabled());
  EXPECT_TRUE(wizard->GroupList->Enabled());
  EXPECT_EQ(wizard->GroupEdit->Color(), forms::clWindow);
  EXPECT_EQ(wizard->GroupList->Color(), forms::clWindow);
}

// Windows NT 3.51: Program Manager's groups through DDE.
class OldShellGroups : public WizardTest {
 protected:
  OldShellGroups() : WizardTest("nt351") {}
};

TEST_F(OldShellGroups, ListsProgramManagersGroups) {
  {
    TDDE dde;
    TDDEStringHandle progman(dde, "PROGMAN");
    TDDEConversation conversation(dde, progman.Handle(), progman.Handle());
    for (const char* group : {"Games", "附件", "Accessories 2"})
      ASSERT_TRUE(dde.Execute(conversation.Handle(), ProgmanCreateGroupCommand(A(group)), false));
  }
  TWizardForm* wizard = ShowWizard();
  const std::vector<std::string> items = Items(*wizard->GroupList);
  for (const char* group : {"Games", "附件", "Accessories 2"})
    EXPECT_TRUE(Contains(items, group)) << group;
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return forms::CompareText(A(a), A(b)) < 0;
  }));
  for (const std::string& item : items)
    EXPECT_FALSE(item.empty());
  EXPECT_EQ(wizard->GroupList->ItemIndex(), -1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OldShellGroups, WithoutProgramManagerTheListStaysEmptyAndSilent) {
  machine_.SetProfileValue("progman", false);
  TWizardForm* wizard = ShowWizard();
  EXPECT_EQ(wizard->GroupList->Items().Count(), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(wizard->CurrentPage, pgWelcome);
}

}  // namespace
