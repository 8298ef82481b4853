// The wizard's pages and navigation: the pages passed over in each omission case, what
// every page shows, the ready page's two click texts, Back from the finished page, and the
// texts and layout that creation sets.
#include <gtest/gtest.h>

#include "common/platformfunc.h"
#include "wizardfixture.h"

namespace {

using namespace wizardtest;

// Drives the wizard through button clicks, or by setting CurrentPage and calling UpdatePage, and
// compares captions, visibility, focus and layout with fixed tables. Pages passed over and texts
// follow from SetupState(), so a test fills in that state before it makes the wizard. Tests that
// call CreateForm without Show look only at what creation sets; the others go through ShowWizard.
// Control texts are in code page 936 while the expected literals are UTF-8, hence the U() around
// captions with Chinese text.
class WizardPages : public WizardTest {
 protected:
  // Presses Next until the ready page and then Back until the welcome page; returns the
  // pages shown, in order.
  std::vector<std::string> WalkToReadyAndBack(TWizardForm* wizard) {
    // The starting page goes in before any click, so each expected list begins with pgWelcome.
    std::vector<std::string> pages{WizardPageName(wizard->CurrentPage)};
    // The longest way to the ready page takes 5 clicks. The limit of 8 ends the loop if the wizard
    // gets stuck, and the list comparison then fails instead of the test hanging.
    for (int i = 0; i < 8 && wizard->CurrentPage != pgReady; ++i) {
      wizard->NextButton->Click();
      pages.push_back(WizardPageName(wizard->CurrentPage));
    }
    // The ready page is already recorded and is not added again. With every page on, the list has
    // 1 + 5 + 5 = 11 names.
    for (int i = 0; i < 8 && wizard->CurrentPage != pgWelcome; ++i) {
      wizard->BackButton->Click();
      pages.push_back(WizardPageName(wizard->CurrentPage));
    }
    return pages;
  }
};

// The expected lists hold the way there and the way back, so a page passed over in one direction
// only makes a case fail.
TEST_F(WizardPages, PassesOverThePagesTheSetupDoesNotNeed) {
  struct Case {
    const char* what;
    // False empties both LicenseText and InfoBeforeText, so the two text pages drop out together.
    bool texts;
    unsigned options;
    bool iconsWanted;
    std::vector<std::string> pages;
  } cases[] = {
      {"every page",
       true,
       hoOwnAppDir,
       true,
       {"pgWelcome", "pgLicense", "pgInfoBefore", "pgSelectFolder", "pgSelectGroup", "pgReady",
        "pgSelectGroup", "pgSelectFolder", "pgInfoBefore", "pgLicense", "pgWelcome"}},
      {"no texts, no directory and no group page",
       false,
       hoOwnAppDir | hoNoDirPage | hoNoGroupPage,
       true,
       {"pgWelcome", "pgReady", "pgWelcome"}},
      {"no own application directory",
       true,
       0,
       true,
       {"pgWelcome", "pgLicense", "pgInfoBefore", "pgSelectGroup", "pgReady", "pgSelectGroup",
        "pgInfoBefore", "pgLicense", "pgWelcome"}},
      {"no icons wanted",
       false,
       hoOwnAppDir,
       false,
       {"pgWelcome", "pgSelectFolder", "pgReady", "pgSelectFolder", "pgWelcome"}},
      {"no icons wanted, whatever hoNoGroupPage says",
       false,
       hoOwnAppDir | hoNoGroupPage,
       false,
       {"pgWelcome", "pgSelectFolder", "pgReady", "pgSelectFolder", "pgWelcome"}},
  };
  for (const Case& c : cases) {
    TSetupState& state = SetupState();
    if (!c.texts) state.LicenseText = state.InfoBeforeText = "";
    // Replaces the whole option set, so the hoNoIconsOption from SetUp is off in every case here.
    state.SetupHeader.Options = c.options;
    state.IconsWanted = c.iconsWanted;
    // Each case needs its own wizard, made after the state is set, because the texts are put into
    // the controls at creation.
    TWizardForm* wizard = ShowWizard();
    EXPECT_EQ(WalkToReadyAndBack(wizard), c.pages) << c.what;
    EXPECT_TRUE(Boxes().empty()) << c.what;
    wizard->Free();
    // SetupState() outlives the loop pass, so the texts are put back. Without this the third case,
    // which expects the license and information pages, would inherit the empty texts of the
    // second.
    state.LicenseText = A("许可协议");
    state.InfoBeforeText = A("安装前须知");
  }
}

TEST_F(WizardPages, EveryPageChangeIsInTheTranscript) {
  TWizardForm* wizard = ShowWizard();
  wizard->NextButton->Click();
  wizard->BackButton->Click();
  // Showing the wizard already records pgWelcome, so two clicks give three entries.
  EXPECT_EQ(Pages(), (std::vector<std::string>{"pgWelcome", "pgLicense", "pgWelcome"}));
  const auto forms = transcript_.Events("form");
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms[0]["form"], "TWizardForm");
  EXPECT_EQ(forms[0]["caption"], "欢迎");
}

// Pages are set directly instead of clicked to, so pgInfoAfter and pgFinished can be checked
// without an installation.
TEST_F(WizardPages, EachPageShowsItsCaptionsButtonsAndFocus) {
  struct Case {
    TWizardPage page;
    const char* caption;
    const char* next;
    const char* cancel;  // nullptr: hidden
    bool back;
    // True when ClickLabel carries the continue-or-cancel sentence; false means that the label
    // must be empty.
    bool clickText;
    // Page indexes of Notebook1 (outer) and Notebook2 (inner); -1 leaves the inner one unchecked.
    // The group page, for example, is outer 0 and inner 2, while the license page is outer 1 and
    // uses no inner page.
    int outer, inner;
    const char* focus;
  } cases[] = {
      {pgWelcome, "欢迎", "下一步(&N)>>", "取消", false, false, 0, 0, "NextButton"},
      {pgLicense, "使用许可协议", "是(&Y)", "否(&N)", true, true, 1, -1, "LicenseMemo"},
      {pgInfoBefore, "产品信息", "下一步(&N)>>", "取消", true, true, 2, -1, "InfoBeforeMemo"},
      {pgSelectFolder, "选择目的路径", "下一步(&N)>>", "取消", true, true, 0, 1, "DirEdit"},
      {pgSelectGroup, "选择程序组", "下一步(&N)>>", "取消", true, true, 0, 2, "GroupEdit"},
      {pgReady, "准备开始安装", "安装(&I)", "取消", true, false, 0, 3, "NextButton"},
      {pgInfoAfter, "产品信息", "下一步(&N)>>", nullptr, false, true, 3, -1, "InfoAfterMemo"},
      {pgFinished, "安装完成", "完成(&F)", nullptr, true, false, 0, 4, "NextButton"},
  };
  TWizardForm* wizard = ShowWizard();
  for (const Case& c : cases) {
    const std::string name = WizardPageName(c.page);
    wizard->CurrentPage = c.page;
    wizard->UpdatePage();
    EXPECT_EQ(U(wizard->Caption()), c.caption) << name;
    EXPECT_EQ(U(wizard->NextButton->Caption()), c.next) << name;
    // Checked on every page, also where the button is hidden: the caption stays the same
    // throughout.
    EXPECT_EQ(U(wizard->BackButton->Caption()), "<<返回(&B)") << name;
    EXPECT_EQ(wizard->CancelButton->Visible(), c.cancel != nullptr) << name;
    if (c.cancel) {
      EXPECT_EQ(U(wizard->CancelButton->Caption()), c.cancel) << name;
    }
    EXPECT_EQ(wizard->BackButton->Visible(), c.back) << name;
    EXPECT_EQ(U(wizard->ClickLabel->Caption()),
              c.clickText ? "单击“下一步”继续, 或“取消”退出安装。" : "")
        << name;
    EXPECT_EQ(wizard->Notebook1->PageIndex(), c.outer) << name;
    if (c.inner >= 0) {
      EXPECT_EQ(wizard->Notebook2->PageIndex(), c.inner) << name;
    }
    // Must be an ASSERT, because the next check dereferences the control.
    ASSERT_NE(wizard->ActiveControl(), nullptr) << name;
    EXPECT_EQ(wizard->ActiveControl()->Name(), c.focus) << name;
  }
  // The group page's focus goes to the no-icons box when it is checked.
  wizard->NoIconsCheck->SetChecked(true);
  // UpdatePage picks the focused control, so the page is updated again after the box is ticked.
  // The table above expected GroupEdit for this same page.
  wizard->CurrentPage = pgSelectGroup;
  wizard->UpdatePage();
  EXPECT_EQ(wizard->ActiveControl()->Name(), "NoIconsCheck");
}

TEST_F(WizardPages, FinishedPageFocusAndBack) {
  TWizardForm* wizard = ShowWizard();
  // Shows a page and returns the name of the focused control, or an empty string if there is none,
  // so that a missing focus fails the comparison instead of dereferencing null.
  auto focusOn = [&](TWizardPage page) {
    wizard->CurrentPage = page;
    wizard->UpdatePage();
    return wizard->ActiveControl() ? wizard->ActiveControl()->Name() : "";
  };
  // The readme box and the radio buttons are hidden after creation, so the test shows by hand the
  // ones it wants on the finished page.
  wizard->ShowReadmeCheck->Show();
  EXPECT_EQ(focusOn(pgFinished), "ShowReadmeCheck");
  wizard->ShowReadmeCheck->Hide();
  wizard->YesRadio->Show();
  wizard->NoRadio->Show();
  EXPECT_EQ(focusOn(pgFinished), "YesRadio");
  // YesRadio is checked from creation, which is why it had the focus above. The focus follows the
  // checked radio button at the next update.
  wizard->NoRadio->SetChecked(true);
  EXPECT_EQ(focusOn(pgFinished), "NoRadio");

  // Back from the finished page leads to the info-after page; without that text there is no
  // Back.
  wizard->BackButton->Click();
  EXPECT_EQ(wizard->CurrentPage, pgInfoAfter);
  EXPECT_FALSE(wizard->BackButton->Visible());
  // Emptied while the wizard is open: the text is looked at again when the finished page is
  // updated, not just at creation.
  SetupState().InfoAfterText = "";
  focusOn(pgFinished);
  EXPECT_FALSE(wizard->BackButton->Visible());
}

// The long text, which mentions going back, is expected if hoNoDirPage is off, or if icons are
// wanted and hoNoGroupPage is off. The license and information texts are set in all cases and do
// not count: the third case is short in spite of them.
TEST_F(WizardPages, ReadyClickTextHasTwoVariants) {
  const char* const kShort = "单击“安装”以继续安装程序。";
  const char* const kLong = "单击“安装”以继续安装程序。如果您想复查或改变某些设置，请单击“返回”。";
  struct Case {
    unsigned options;
    bool iconsWanted;
    const char* click;
  } cases[] = {
      {hoOwnAppDir, true, kLong},
      {hoOwnAppDir | hoNoDirPage, true, kLong},  // the group page is still there
      {hoOwnAppDir | hoNoDirPage | hoNoGroupPage, true, kShort},
      {hoOwnAppDir | hoNoDirPage, false, kShort},
      {hoOwnAppDir | hoNoGroupPage, false, kLong},
      {0, false, kLong},  // hoNoDirPage alone decides about the directory
  };
  for (const Case& c : cases) {
    SetupState().SetupHeader.Options = c.options;
    SetupState().IconsWanted = c.iconsWanted;
    // The label is filled at creation, so the form need not be shown, but each case needs a new
    // one.
    TWizardForm* wizard = forms::Application->CreateForm<TWizardForm>();
    EXPECT_EQ(U(wizard->ReadyLabel->Caption()),
              std::string("安装程序现在准备将“星光记事本”安装到您的计算机中。\r\n\r\n") + c.click)
        << c.options << " " << c.iconsWanted;
    wizard->Free();
  }
}

TEST_F(WizardPages, CreationSetsEveryText) {
  // One byte over 1 MB (1048576 + 1). The label must say 1.1 MB, so the size is rounded up to the
  // next tenth; rounding to the nearest would give 1.0.
  SetupState().TotalSize = 1048577;
  TWizardForm* wizard = forms::Application->CreateForm<TWizardForm>();
  struct Case {
    // A copy of the control's text, still in code page 936; the loop below converts it.
    std::string got;
    const char* text;
  } cases[] = {
      {wizard->LicenseLabel1->Caption(),
       "请认真阅读以下使用许可协议。使用滚动条或按翻页键浏览协议的其余部分。"},
      {wizard->LicenseLabel2->Caption(),
       "您接受上述使用许可协议的所有条款吗？如果您选择“否”，安装程序将会关闭。"
       "要安装“星光记事本”，您必须接受这份协议。"},
      {wizard->InfoBeforeLabel->Caption(), "请在继续之前阅读以下重要信息."},
      {wizard->InfoAfterLabel->Caption(), "请在继续之前阅读以下重要信息."},
      {wizard->InfoBeforeClickLabel->Caption(), "当您准备好继续安装，请击“下一步”。"},
      {wizard->InfoAfterClickLabel->Caption(), "当您准备好继续安装，请击“下一步”。"},
      {wizard->DiskSpaceLabel->Caption(), "这个程序要求至少 1.1 MB 的磁盘空间。"},
      {wizard->NoIconsCheck->Caption(), "不要建立任何图标"},
      {wizard->FinishedLabel->Caption(),
       "安装程序已经把“星光记事本”安装到您的计算机上。您可以选择已建立的图标来运行本程序。"
       "\r\n\r\n单击“完成”退出安装。"},
      {wizard->ShowReadmeCheck->Caption(), "是的，我想现在浏览 Readme 文件"},
      {wizard->YesRadio->Caption(), "(&Y)是的, 现在立即重新启动计算机"},
      {wizard->NoRadio->Caption(), "(&N)不, 稍侯我会自行重新启动计算机"},
      {wizard->SelectFolderLabel->Caption(), "安装程序会把“星光记事本”安装到您选择的文件夹中："},
      {wizard->IconsLabel->Caption(), "安装程序会把程序的图标加入到 开始菜单 组。"},
      {wizard->LicenseMemo->Text(), "许可协议"},
      {wizard->InfoBeforeMemo->Text(), "安装前须知"},
      {wizard->InfoAfterMemo->Text(), "安装后须知"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U(c.got), c.text);
  // The boxes are checked although hidden, so the positive answer is preset once a page shows
  // them.
  EXPECT_TRUE(wizard->ShowReadmeCheck->Checked());
  EXPECT_TRUE(wizard->YesRadio->Checked());
  EXPECT_FALSE(wizard->ShowReadmeCheck->Visible());
  EXPECT_FALSE(wizard->YesRadio->Visible());
  EXPECT_FALSE(wizard->NoRadio->Visible());
  EXPECT_EQ(wizard->DirEdit->MaxLength(), 255);
  EXPECT_EQ(wizard->GroupEdit->MaxLength(), 63);
  EXPECT_EQ(wizard->WizardBitmap->Width(), 90);
  EXPECT_EQ(wizard->WizardBitmap->Height(), 160);

  // Without icons the finished text lacks the icons sentence (with the no-icons box ticked
  // it keeps it: only IconsWanted counts).
  wizard->Free();
  // Has to be cleared before the second wizard is created, as the finished text is put together at
  // creation.
  SetupState().IconsWanted = false;
  wizard = forms::Application->CreateForm<TWizardForm>();
  EXPECT_EQ(U(wizard->FinishedLabel->Caption()),
            "安装程序已经把“星光记事本”安装到您的计算机上。\r\n\r\n单击“完成”退出安装。");
}

TEST_F(WizardPages, ButtonRowAndWindowSize) {
  TWizardForm* wizard = ShowWizard();
  EXPECT_EQ(wizard->ClientWidth(), 409);
  EXPECT_EQ(wizard->ClientHeight(), 289);
  EXPECT_EQ(wizard->BorderStyle(), forms::bsDialog);
  struct Case {
    forms::TButton* button;
    int left;
  } cases[] = {{wizard->BackButton, 166}, {wizard->NextButton, 241}, {wizard->CancelButton, 326}};
  // Back ends at 166 + 75 = 241, where Next begins. Next ends at 316, 10 pixels before Cancel, and
  // Cancel ends at 401, 8 pixels short of the client width of 409.
  for (const Case& c : cases) {
    EXPECT_EQ(c.button->Left(), c.left) << c.button->Name();
    EXPECT_EQ(c.button->Top(), 257) << c.button->Name();
    EXPECT_EQ(c.button->Width(), 75) << c.button->Name();
    EXPECT_EQ(c.button->Height(), 23) << c.button->Name();
  }
  EXPECT_TRUE(wizard->NextButton->Default());
  EXPECT_TRUE(wizard->CancelButton->Cancel());
}

TEST_F(WizardPages, TabOrderRunsFromTheButtonsIntoThePages) {
  TWizardForm* wizard = ShowWizard();
  std::vector<std::string> order;
  QWidget* w = wizard->BackButton;
  // Qt's focus chain is a ring, so the walk stops when it is back at BackButton. It also passes
  // controls on pages that are not showing, which is why one walk finds the controls of all pages.
  // The limit of 40 counts collected names, not widgets visited.
  do {
    auto* control = dynamic_cast<forms::TWinControl*>(w);
    // The chain also holds plain Qt widgets, for which the cast gives null; controls without a tab
    // stop or a name are left out too.
    if (control && control->TabStop() && !control->Name().empty()) order.push_back(control->Name());
    w = w->nextInFocusChain();
  } while (w != wizard->BackButton && order.size() < 40);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "BackButton", "NextButton", "CancelButton", "DirEdit", "DirList",
                       "DriveList", "GroupEdit", "GroupList", "NoIconsCheck", "ShowReadmeCheck",
                       "YesRadio", "NoRadio", "LicenseMemo", "InfoBeforeMemo", "InfoAfterMemo"}));
}

// Windows NT 3.51: the older shell's words.
class OldShellWizardPages : public WizardTest {
 protected:
  // The profile goes through the constructor because machine_ is built from it, before SetUp sets
  // the shell flag and discovers the directories.
  OldShellWizardPages() : WizardTest("nt351") {}
};

TEST_F(OldShellWizardPages, TextsNameDirectoriesAndProgramManager) {
  // Stops here if the profile did not give the old shell, since the texts below would then differ
  // for that reason alone.
  ASSERT_FALSE(HasNewShell());
  SetupState().SetupHeader.DefaultDir = "C:\\XGJSB";
  TWizardForm* wizard = forms::Application->CreateForm<TWizardForm>();
  EXPECT_EQ(U(wizard->SelectFolderLabel->Caption()),
            "安装程序会把“星光记事本”安装到您选择的目录中：");
  EXPECT_EQ(U(wizard->IconsLabel->Caption()), "安装程序会把程序的图标加入到 程序管理器 组。");
}

}  // namespace
