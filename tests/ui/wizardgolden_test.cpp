// Golden images of the wizard's pages as the user sees them (the window's client area):
// welcome, license, information before, directory, group, ready, information after, and the
// finished page with the readme box and with the restart radio buttons.
#include <gtest/gtest.h>

#include "wizardfixture.h"

namespace {

using namespace wizardtest;

class WizardGolden : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    TSetupState& state = SetupState();
    state.LicenseText =
        A("星光记事本 软件许可协议\r\n\r\n"
          "请在安装前仔细阅读以下条款。安装、复制或使用本软件，即表示您同意受本协议条款的约束。\r\n"
          "\r\n"
          "1. 许可：作者授予您在任意数量的计算机上安装和使用本软件的非独占许可。\r\n"
          "2. 限制：您不得对本软件进行反向工程、反编译或反汇编。");
    state.InfoBeforeText =
        A("欢迎使用星光记事本 1.0！\r\n\r\n本程序将在您的计算机上安装：\r\n"
          "  ◆星光记事本主程序\r\n  ◆帮助文件与示例文档");
    state.InfoAfterText = A("感谢您安装星光记事本。\r\n\r\n请阅读自述文件了解新功能。");
    state.TotalSize = 1234567;
  }

  // The wizard on a page, rendered and compared.
  void ExpectPage(TWizardForm* wizard, TWizardPage page, const std::string& name) {
    wizard->CurrentPage = page;
    wizard->UpdatePage();
    EXPECT_TRUE(MatchesGolden(RenderWidget(wizard), "wizard_" + name)) << name;
  }
};

TEST_F(WizardGolden, EveryPage) {
  TWizardForm* wizard = ShowWizard();
  ExpectPage(wizard, pgWelcome, "welcome");
  ExpectPage(wizard, pgLicense, "license");
  ExpectPage(wizard, pgInfoBefore, "infobefore");
  ExpectPage(wizard, pgSelectFolder, "directory");
  ExpectPage(wizard, pgSelectGroup, "group");
  ExpectPage(wizard, pgReady, "ready");
  ExpectPage(wizard, pgInfoAfter, "infoafter");
  wizard->ShowReadmeCheck->Show();
  ExpectPage(wizard, pgFinished, "finished_readme");
}

TEST_F(WizardGolden, FinishedPageWithTheRestartQuestion) {
  TWizardForm* wizard = ShowWizard();
  wizard->FinishedLabel->SetCaption(
      A("要完成“星光记事本”的安装，安装程序必须重新启动您的计算机。您是否愿意现在立即重新启动？"));
  wizard->YesRadio->Show();
  wizard->NoRadio->Show();
  ExpectPage(wizard, pgFinished, "finished_restart");
}

}  // namespace
