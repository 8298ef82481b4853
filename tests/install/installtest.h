// The install step tests' fixture: a fresh machine, the start-up state of a small package
// (built entry by entry), a background window, the progress window made on demand, a
// transcript and an automation script that answers the message boxes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "automation/driver.h"
#include "automation/transcript.h"
#include "common/exception.h"
#include "common/platformfunc.h"
#include "common/syspaths.h"
#include "forms/app/application.h"
#include "forms/core/form.h"
#include "install/cancel.h"
#include "install/installform.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/winsim/snapshot.h"
#include "setup/state.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"

namespace install_test {

// Code page 936 from the UTF-8 of the test source, and back.
inline std::string A(const std::string& utf8) {
  return win::Utf8ToAnsi(utf8);
}
inline std::string U(const std::string& ansi) {
  return win::AnsiToUtf8(ansi);
}

// One undo record as "kind param string|string|...", for comparing logs in one line.
inline std::string RecordText(const TUndoRecord& r) {
  std::string text = std::to_string(r.Kind) + " " + std::to_string(r.Param) + " ";
  for (std::size_t at = 0; at < r.Data.size(); ++at)
    text += r.Data[at] == '\0' ? (at + 1 < r.Data.size() ? "|" : "") : std::string(1, r.Data[at]);
  return U(text);
}

inline std::vector<std::string> RecordTexts(const TUndoChanges& log) {
  std::vector<std::string> texts;
  for (const TUndoRecord& r : log.Records())
    texts.push_back(RecordText(r));
  return texts;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override { StartMachine(win::MachineOptions()); }

  void TearDown() override {
    SetCancelCheckHook(nullptr);
    win::ClearFaults();
    automation::StopScript();
    automation::OpenTranscript("");
    // Freeing a form frees the windows it owns: take the list afresh each time.
    while (!forms::Application->AllForms().empty())
      forms::Application->AllForms().back()->Free();
    forms::Application->SetMainForm(nullptr);
    // A rolled-back sequence terminates the application; the next test runs in it again.
    forms::Application->CancelTerminate();
    form_ = nullptr;
    SetupState() = TSetupState();
  }

  // A fresh machine of the profile (the previous one goes), the state of an empty package
  // installing into C:\App, a background window and a transcript; boxes get their default
  // answers until Script is called.
  void StartMachine(const win::MachineOptions& options) {
    if (forms::Application) TearDown();
    machine_.reset();
    machine_ = std::make_unique<testsupport::TempMachine>(options);
    EnsureTestApplication();
    InitNewShellFlag();
    TSetupState& state = SetupState();
    state = TSetupState();
    state.SetupHeader.ProductName = A("演示程序");
    state.SetupHeader.ProductTitle = A("演示程序 1.0");
    state.IsNTPlatform = RunningOnNT();
    const win::DWORD version = win::GetVersion();
    state.WindowsVersion =
        static_cast<std::uint16_t>(((version & 0xFF) << 8) | ((version >> 8) & 0xFF));
    state.AdminRights = HasAdminRights();
    state.WinDir = WindowsDirPath();
    state.SystemDir = SystemDirPath();
    state.InstallDir = "C:\\App";
    state.GroupName = A("演示");
    transcript_ = machine_->Dir() + "/transcript.jsonl";
    automation::OpenTranscript(transcript_);
    Script("");
    auto* background = new forms::TForm(forms::Application);
    background->SetBounds(0, 0, 640, 480);
    forms::Application->SetMainForm(background);
    background->Show();
  }

  // Replaces the automation script (answers for the next boxes).
  void Script(const std::string& text) { automation::StartScript(text); }

  // The progress window, made on first use (its creation reads the package's entries).
  TInstallForm& Form() {
    if (!form_) form_ = CreateInstallForm();
    return *form_;
  }

  // Entries of the package; the header counts follow the lists.
  void AddDir(const std::string& name, std::uint8_t flags = 0) {
    auto entry = std::make_unique<TDirItem>();
    entry->DirName = name;
    entry->Flags = flags;
    SetupState().DirEntries.push_back(std::move(entry));
  }
  void AddIni(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, std::uint8_t flags) {
    auto entry = std::make_unique<TIniItem>();
    entry->IniFile = file;
    entry->Section = section;
    entry->Key = key;
    entry->Value = value;
    entry->Flags = flags;
    SetupState().IniEntries.push_back(std::move(entry));
    SetupState().SetupHeader.IniCount = static_cast<std::int32_t>(SetupState().IniEntries.size());
  }
  void AddReg(std::uint32_t root, const std::string& subKey, const std::string& valueName,
              std::uint8_t type, const std::string& data, std::uint8_t flags) {
    auto entry = std::make_unique<TRegItem>();
    entry->RootKey = root;
    entry->SubKey = subKey;
    entry->ValueName = valueName;
    entry->ValueType = type;
    entry->ValueData = data;
    entry->Flags = flags;
    SetupState().RegEntries.push_back(std::move(entry));
    SetupState().SetupHeader.RegCount = static_cast<std::int32_t>(SetupState().RegEntries.size());
  }
  static std::unique_ptr<TDeleteItem> DeleteEntry(const std::string& name, std::uint8_t kind) {
    auto entry = std::make_unique<TDeleteItem>();
    entry->Name = name;
    entry->DeleteKind = kind;
    return entry;
  }
  static std::unique_ptr<TRunItem> RunEntry(const std::string& file, const std::string& params,
                                            const std::string& dir, std::uint8_t flags) {
    auto entry = std::make_unique<TRunItem>();
    entry->FileName = file;
    entry->Parameters = params;
    entry->WorkingDir = dir;
    entry->Flags = flags;
    return entry;
  }

  // The transcript's lines (UTF-8 JSON) with the event name, in order.
  std::vector<std::string> Events(const std::string& event) const {
    std::ifstream in(transcript_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.find("{\"event\":\"" + event + "\"") == 0) lines.push_back(line);
    return lines;
  }
  // How many message boxes were shown, and how many of them contain the text.
  int Boxes(const std::string& containing = "") const {
    int n = 0;
    for (const std::string& line : Events("messagebox"))
      if (line.find(containing) != std::string::npos) ++n;
    return n;
  }

  std::string Snapshot() const { return win::MachineSnapshot(); }

  std::unique_ptr<testsupport::TempMachine> machine_;
  std::string transcript_;
  TInstallForm* form_ = nullptr;
};

// The retry instruction of the INI and registry prompts, as the transcript writes it.
constexpr const char* kRetryInstruction =
    "单击“重试”再次尝试，单击“忽略”会继续进行，单击“中止”则取消安装。";

}  // namespace install_test
