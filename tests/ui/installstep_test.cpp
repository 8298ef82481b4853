// The installation end to end, driven through the background window's step sequence with a
// stand-in wizard (the test is the driver): a package written by the project's writer and
// read by start-up is installed with directories, INI and registry entries and the uninstall
// registration; the uninstall log is read back field by field; and winsim uninstall of that
// log gives back the machine as it was before, but for the uninstaller's own files.
#include "ui/installstep.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "automation/driver.h"
#include "automation/transcript.h"
#include "common/fileattr.h"
#include "common/platformfunc.h"
#include "forms/app/application.h"
#include "install/cancel.h"
#include "install/installform.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/sysinfo.h"
#include "programs/mksetup/setupdata.h"
#include "setup/discovery.h"
#include "setup/startup.h"
#include "setup/state.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"
#include "ui/mainform.h"
#include "ui/stepforms.h"

namespace {

using testsupport::TempFolder;
using testsupport::TempMachine;

constexpr std::uint32_t kAllWindows = 0x03510400;  // NT 3.51, Windows 4.0 and later

// Source literals are UTF-8, while the setup data and the emulated API take the machine's code
// page.
std::string A(const std::string& utf8) {
  return win::Utf8ToAnsi(utf8);
}

// Makes one shell word of the text. A quote inside it closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Reads the file unchanged; a file that cannot be opened gives an empty string, so callers see the
// failure in their own comparisons.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs winsim with the arguments; every box it might show gets its default answer.
std::string Winsim(const std::string& args, int& exitCode) {
  TempFolder work;
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // the command starts.
  std::ofstream(work.Path() + "/script") << "# every box gets its default answer\n";
  // The arguments go into the command as they are, so callers must quote paths themselves. Output
  // and errors land in one file, which becomes the returned text.
  const std::string command =
      "env QT_QPA_PLATFORM=offscreen SETUP_SCRIPT=" + ShellQuote(work.Path() + "/script") + " " +
      ShellQuote(std::string(ANZHUANG_BIN_DIR) + "/winsim") + " " + args + " >" +
      ShellQuote(work.Path() + "/out") + " 2>&1";
  const int status = std::system(command.c_str());
  // -1 stands for a run that did not end normally, for example one killed by a signal.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ReadHost(work.Path() + "/out");
}

std::string WinsimSnapshot(const std::string& machineDir) {
  int code = 0;
  // The output serves both as the result and as the message when the command fails.
  std::string snapshot = Winsim("snapshot " + ShellQuote(machineDir), code);
  EXPECT_EQ(code, 0) << snapshot;
  return snapshot;
}

// The snapshot's lines that do not lie below the folder (a UTF-8 Windows path).
std::string WithoutFolder(const std::string& snapshot, const std::string& folder) {
  std::istringstream lines(snapshot);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(folder, 0) != 0) kept += line + "\n";
  return kept;
}

class TChildForm : public TSetupChildForm {
 public:
  using TSetupChildForm::TSetupChildForm;
};

// The wizard's part: the user chose a directory with a space and no icons.
class StandInWizard : public TStepWizard {
 public:
  // The application creates the form and the wizard never deletes it; TearDown frees whatever
  // forms are left.
  StandInWizard() : form_(forms::Application->CreateForm<TChildForm>()) {}
  TSetupChildForm& Form() override { return *form_; }
  // The space and the two-byte characters carry through to the paths in the uninstall log, where
  // {app} appears as this directory.
  std::string DirText() const override { return A("C:\\Program Files\\演示"); }
  std::string GroupText() const override { return A("演示"); }
  bool NoIconsChecked() const override { return true; }
  bool RestartYesChecked() const override { return false; }
  bool ShowReadmeChecked() const override { return false; }
  void OfferRestart(const std::string&) override {}
  void OfferReadme() override {}
  void GoToLastPages(bool) override {}

 private:
  TChildForm* form_;
};

// The package for the end-to-end test. Its entries and the expected records in that test belong
// together: a change here changes the log.
mksetup::TSetupContents Package() {
  mksetup::TSetupContents data;
  data.Header.ProductName = A("演示程序");
  data.Header.ProductTitle = A("演示程序 1.0");
  data.Header.MinVersion = kAllWindows;
  data.Header.Options = hoMakeUninstaller | hoOwnAppDir;
  // {app} itself is not listed, yet the log gets a record for it ahead of these two.
  for (const char* name : {"{app}\\Data", "{app}\\Data\\Logs"}) {
    TDirItem dir;
    dir.DirName = name;
    dir.MinVersion = kAllWindows;
    data.Dirs.push_back(dir);
  }
  TIniItem ini;
  ini.IniFile = "{app}\\app.ini";
  ini.Section = "Settings";
  ini.Key = "Path";
  ini.Value = "{app}";
  // The removal flag is what the log's record with the file and the section name answers to.
  ini.Flags = nxWriteValue | nxRemoveSectionLater;
  ini.MinVersion = kAllWindows;
  data.IniEntries.push_back(ini);
  const struct {
    std::uint32_t root;
    const char* subKey;
    const char* name;
    std::uint8_t type;
    std::string data;
  } regs[] = {
      {0x80000001, "Software\\Demo", "Path", rdText, "{app}"},
      {0x80000002, "Software\\Demo", "Version", rdNumber, std::string("\x01\0\0\0", 4)},
      {0x80000000, ".demo", "", rdText, "Demo.File"},
  };
  for (const auto& r : regs) {
    TRegItem reg;
    reg.RootKey = r.root;
    reg.SubKey = r.subKey;
    reg.ValueName = r.name;
    reg.ValueType = r.type;
    reg.ValueData = r.data;
    reg.Flags = gxRemoveKeyLater;
    reg.MinVersion = kAllWindows;
    data.RegEntries.push_back(reg);
  }
  // Added last here, but its record is expected first in the log.
  TDeleteItem later;
  later.Name = "{app}\\Data";
  later.DeleteKind = dlFilesAndFolders;
  later.MinVersion = kAllWindows;
  data.UninstallDeletes.push_back(later);
  return data;
}

// Reads n bytes (at most 4) as a little-endian number, starting from the highest: the bytes 01 02
// give 0x0201. The cast keeps bytes from 0x80 up from being sign-extended. The caller makes sure
// that the range lies within the string.
std::uint32_t Le(const std::string& bytes, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

class InstallStep : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  // Runs after a failed ASSERT too, so each test leaves the globals at their defaults. The machine
  // is a member of the fixture and is still there while the forms are freed.
  void TearDown() override {
    automation::StopScript();
    automation::OpenTranscript("");
    // The list is read afresh each time, because freeing one form may take others with it.
    while (!forms::Application->AllForms().empty())
      forms::Application->AllForms().back()->Free();
    forms::Application->SetMainForm(nullptr);
    // Also drops the wizard factory that the test registered.
    StepForms() = TStepForms();
    SetupState() = TSetupState();
    StepsStarted = false;
  }

  TempMachine machine_;
};

TEST_F(InstallStep, InstallsThroughTheBackgroundWindowAndUninstallsCleanly) {
  // The vendor's folder on drive C: and start-up as the program runs it.
  const std::string dist = machine_.Dir() + "/drives/c/dist";
  ASSERT_EQ(::mkdir(dist.c_str(), 0755), 0);
  // Written before the first snapshot, so the package is part of both snapshots and does not count
  // as a difference.
  std::ofstream(dist + "/SETUP.0", std::ios::binary)
      << mksetup::EncodeSetupData(Package(), mksetup::TBlockMode::Deflated);
  InitNewShellFlag();
  TSetupState& state = SetupState();
  state = TSetupState();
  state.IsNTPlatform = RunningOnNT();
  const win::DWORD version = win::GetVersion();
  // GetVersion has the major version in the lowest byte and the minor in the next; they are
  // swapped so that versions compare as numbers. Windows 4.0 gives 0x0004, which becomes 0x0400.
  state.WindowsVersion =
      static_cast<std::uint16_t>(((version & 0xFF) << 8) | ((version >> 8) & 0xFF));
  state.AdminRights = HasAdminRights();
  // The path names the folder that holds SETUP.0; no SETUP.EXE is written there.
  ParseCommandLine({"C:\\dist\\SETUP.EXE"}, state);
  LoadSetupDataFile(state);
  DiscoverDirectories(state);
  // Taken after start-up and before the first step, so that it differs from the later snapshot
  // only by what installing and uninstalling do.
  const std::string before = WinsimSnapshot(machine_.Dir());

  automation::OpenTranscript(machine_.Dir() + "/transcript.jsonl");
  automation::StartScript("");
  // The background window owns the wizard it is given.
  StepForms().CreateWizard = [](TMainForm&) { return new StandInWizard(); };
  RegisterInstallStep(StepForms());
  auto* background = new TMainForm(forms::Application);
  forms::Application->SetMainForm(background);
  // The test plays the message loop, so these three calls must stay in this order: each one brings
  // the window to the next step.
  background->OnActivate(background);     // step 1: the wizard
  background->Perform(WM_STARTNEXTSTEP);  // the ready page is left: step 2 installs
  forms::Application->ProcessMessages();  // the progress window's step message: step 3
  ASSERT_EQ(background->CurStep, 3);
  EXPECT_EQ(background->InstallForm(), nullptr);
  EXPECT_EQ(InstallForm, nullptr);
  const std::string transcript = ReadHost(machine_.Dir() + "/transcript.jsonl");
  // The installation must run through without asking anything.
  EXPECT_EQ(transcript.find("messagebox"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("{\"event\":\"form\",\"form\":\"TInstallForm\",\"caption\":\"安装\","
                            "\"visible\":true}"),
            std::string::npos);
  EXPECT_NE(transcript.find("{\"event\":\"status\",\"text\":\"正在保存卸载信息...\"}"),
            std::string::npos);

  // The uninstall log, byte by byte.
  const std::string appDir = A("C:\\Program Files\\演示");
  const std::string log = ReadHost(machine_.Host(appDir + "\\unins000.dat"));
  // The fixed header takes 340 bytes: an 8-byte signature, the record count at 8, the name at 12,
  // the directory at 76 and a 4-byte field at 336. The check keeps the reads below within the log.
  ASSERT_GE(log.size(), 340u);
  EXPECT_EQ(log.substr(0, 8), std::string("z111o32\x1A"));
  const std::string name = A("演示程序");
  // The name is a length byte and 63 bytes filled up with zeros. Here it takes 8 bytes in code
  // page 936, which leaves 55 zeros.
  EXPECT_EQ(Le(log, 12, 1), name.size());
  EXPECT_EQ(log.substr(13, name.size()), name);
  EXPECT_EQ(log.substr(13 + name.size(), 63 - name.size()), std::string(63 - name.size(), '\0'));
  EXPECT_EQ(log.substr(76, appDir.size() + 1), appDir + '\0');
  // The directory field is 260 bytes; the 21-byte path leaves 239 zeros, its terminator included.
  EXPECT_EQ(log.substr(76 + appDir.size(), 260 - appDir.size()),
            std::string(260 - appDir.size(), '\0'));
  EXPECT_EQ(log.substr(336, 4), std::string("\x01\0\0\0", 4));
  const std::string listing =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + A("演示程序 1.0") + "_qz1";
  const struct {
    std::uint8_t kind;
    std::uint32_t param;
    std::vector<std::string> strings;
  } expected[] = {
      {1, 13, {appDir + "\\Data"}},
      {1, 2, {appDir}},
      {1, 2, {appDir + "\\Data"}},
      {1, 2, {appDir + "\\Data\\Logs"}},
      {6, 0x80000002, {listing}},
      {11, 0, {appDir + "\\app.ini"}},
      {5, 0, {appDir + "\\app.ini", "Settings"}},
      {6, 0x80000001, {"Software\\Demo"}},
      {6, 0x80000002, {"Software\\Demo"}},
      {6, 0x80000000, {".demo"}},
  };
  ASSERT_EQ(Le(log, 8, 4), std::size(expected));
  std::size_t at = 340;
  for (const auto& record : expected) {
    // Each record has a 15-byte header: the parameter is at 8, the kind at 12 and the data length
    // at 13. The strings follow, each with its terminator. The .demo record thus takes 15 + 6 = 21
    // bytes.
    ASSERT_LE(at + 15, log.size());
    std::string data;
    for (const std::string& s : record.strings)
      data += s + '\0';
    EXPECT_EQ(Le(log, at + 8, 4), record.param) << at;
    EXPECT_EQ(Le(log, at + 12, 1), record.kind) << at;
    EXPECT_EQ(Le(log, at + 13, 2), data.size()) << at;
    EXPECT_EQ(log.substr(at + 15, data.size()), data) << at;
    at += 15 + data.size();
  }
  // Nothing may follow the last record.
  EXPECT_EQ(at, log.size());

  // The uninstaller takes everything back but its own files.
  int code = 0;
  // The uninstaller runs as a process of its own on the machine's folder, so it knows only what is
  // on disk and takes the log by its host path.
  const std::string out = Winsim("uninstall " + ShellQuote(machine_.Dir()) + " " +
                                     ShellQuote(machine_.Host(appDir + "\\unins000.dat")),
                                 code);
  EXPECT_EQ(code, 0) << out;
  const std::string after = WinsimSnapshot(machine_.Dir());
  EXPECT_NE(after.find("C:\\Program Files\\演示\\unins000.dat"), std::string::npos) << after;
  // The program folder is left out because the uninstaller's files stay in it; everything else
  // must match line by line.
  EXPECT_EQ(WithoutFolder(after, "C:\\Program Files\\演示"), before);
}

// Closing the background window while the installation runs asks through the progress
// window; Yes cancels at the check point and rolls back.
TEST_F(InstallStep, ClosingTheBackgroundWindowDuringTheInstallationCancelsIt) {
  InitNewShellFlag();
  // No package is loaded here: the state is filled by hand with the one directory that the test
  // needs.
  TSetupState& state = SetupState();
  state = TSetupState();
  state.SetupHeader.ProductName = A("演示程序");
  state.AdminRights = HasAdminRights();
  state.DirEntries.push_back(std::make_unique<TDirItem>());
  state.DirEntries.back()->DirName = "{app}\\Data";
  const std::string before = WinsimSnapshot(machine_.Dir());
  automation::OpenTranscript(machine_.Dir() + "/transcript.jsonl");
  // Answers the question with this caption with Yes; the transcript is searched for the same
  // caption below.
  automation::StartScript("answer yes 退出安装\n");
  // The background window owns the wizard it is given.
  StepForms().CreateWizard = [](TMainForm&) { return new StandInWizard(); };
  RegisterInstallStep(StepForms());
  auto* background = new TMainForm(forms::Application);
  forms::Application->SetMainForm(background);
  bool closed = false;
  SetCancelCheckHook([&] {
    // Waits until the directory exists, so that there is something to roll back. The flag is set
    // before Close, so that a check made while the question is open does not close again.
    if (closed || !IsExistingDir(A("C:\\Program Files\\演示\\Data"))) return;
    closed = true;
    background->Close();  // refused: the progress window asks instead
  });
  background->OnActivate(background);
  background->Perform(WM_STARTNEXTSTEP);
  // The hook refers to local variables of this test, so it must be gone before they are.
  SetCancelCheckHook(nullptr);
  EXPECT_TRUE(closed);
  // The close request was refused and the steps stopped at the installation; it is the application
  // that ends.
  EXPECT_FALSE(background->Closing);
  EXPECT_EQ(background->CurStep, 2);
  EXPECT_TRUE(forms::Application->Terminated());
  EXPECT_FALSE(state.InstallationCompleted);
  const std::string transcript = ReadHost(machine_.Dir() + "/transcript.jsonl");
  EXPECT_NE(transcript.find("\"caption\":\"退出安装\""), std::string::npos) << transcript;
  // The rollback must take back the directories made before the cancellation, with no uninstaller
  // run.
  EXPECT_EQ(WinsimSnapshot(machine_.Dir()), before);
}

}  // namespace
