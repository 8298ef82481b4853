// The wizard's test fixture: a fresh machine of a chosen profile with the directories
// discovered as start-up finds them, a setup header like the demo's, a transcript, and
// automation that answers message boxes from a script or with their default buttons.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "automation/driver.h"
#include "automation/testutil.h"
#include "automation/transcript.h"
#include "common/platformfunc.h"
#include "forms/app/application.h"
#include "forms/testutil.h"
#include "platform/base/codepage.h"
#include "resources/registration.h"
#include "setup/discovery.h"
#include "setup/state.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"
#include "ui/wizard.h"

namespace wizardtest {

// Code page 936 of a UTF-8 text, and back.
inline std::string A(const std::string& utf8) {
  return win::Utf8ToAnsi(utf8);
}
inline std::string U(const std::string& ansi) {
  return win::AnsiToUtf8(ansi);
}

inline win::MachineOptions Profile(const char* name) {
  win::MachineOptions options;
  options.profile = name;
  return options;
}

class WizardTest : public ::testing::Test {
 protected:
  explicit WizardTest(const char* profile = "nt4") : machine_(Profile(profile)) {}

  void SetUp() override {
    EnsureTestApplication();
    resources::RegisterBitmapResources();
    InitNewShellFlag();
    TSetupState& state = SetupState();
    state = TSetupState();
    state.AdminRights = true;
    state.IsNTPlatform = RunningOnNT();
    DiscoverDirectories(state);
    TSetupDataHeader& header = state.SetupHeader;
    header.ProductName = A("星光记事本");
    header.ProductTitle = A("星光记事本 1.0");
    header.DefaultDir = A("{pf}\\星光记事本");
    header.DefaultGroup = A("星光记事本");
    header.Options = hoOwnAppDir | hoNoIconsOption;
    state.LicenseText = A("许可协议");
    state.InfoBeforeText = A("安装前须知");
    state.InfoAfterText = A("安装后须知");
    state.IconsWanted = true;
    state.TotalSize = 10 * 1048576;
    automation::StartScript("");
  }

  void TearDown() override {
    automation::StopScript();
    // Freeing a form frees the windows it owns: take the list afresh each time.
    while (!forms::Application->AllForms().empty())
      forms::Application->AllForms().back()->Free();
  }

  // A wizard created and shown as the background window does it.
  TWizardForm* ShowWizard() {
    TWizardForm* wizard = forms::Application->CreateForm<TWizardForm>();
    wizard->Show();
    return wizard;
  }

  // The message boxes shown so far, as the transcript has them.
  std::vector<nlohmann::json> Boxes() const { return transcript_.Events("messagebox"); }
  std::vector<std::string> Pages() const {
    std::vector<std::string> pages;
    for (const auto& e : transcript_.Events("page"))
      pages.push_back(e["page"]);
    return pages;
  }

  testsupport::TempMachine machine_;
  automationtest::TTempTranscript transcript_;
};

}  // namespace wizardtest
