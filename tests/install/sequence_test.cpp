// The install sequence as a whole: the steps that apply with their status texts and the
// gauge, a complete installation and its uninstall log, a cancel confirmed (or declined) at
// every check point, Abort and Ignore in the INI and registry prompts, and failures that
// show the error and roll everything back.
#include <QTimer>
#include <algorithm>

#include "common/fileattr.h"
#include "installtest.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/profile.h"

namespace {

using namespace install_test;

class SequenceTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    WatchBackground();
  }

  // Counts the step messages the background window receives.
  void WatchBackground() {
    stepMessages_ = 0;
    forms::Application->MainForm()->SetMessageHandler(
        WM_STARTNEXTSTEP, [this](forms::TMessage&) { ++stepMessages_; });
  }
  void Restart(const win::MachineOptions& options = win::MachineOptions()) {
    StartMachine(options);
    WatchBackground();
  }

  // A package with every kind of change this sequence makes: directories, INI and registry
  // entries (all removed again by their flags), and the uninstall registration.
  void FullPackage() {
    TSetupState& state = SetupState();
    state.SetupHeader.Options = hoMakeUninstaller | hoOwnAppDir;
    state.InstallDeleteEntries.push_back(DeleteEntry("{app}\\*.old", dlMatchingFiles));
    state.UninstallDeleteEntries.push_back(DeleteEntry("{app}\\*.log", dlMatchingFiles));
    state.UninstallDeleteEntries.push_back(DeleteEntry("{app}\\Data", dlFilesAndFolders));
    AddDir("{app}\\Data");
    AddDir("{app}\\Data\\Cache");
    AddIni("{app}\\app.ini", "Settings", "Path", "{app}", nxWriteValue | nxRemoveSectionLater);
    AddIni("{app}\\app.ini", "Settings", "Data", "{app}\\Data", nxWriteValue | nxRemoveKeyLater);
    AddReg(0x80000001, "Software\\Demo", "Path", rdText, "{app}", gxRemoveKeyLater);
    AddReg(0x80000002, "Software\\Demo", "Version", rdNumber, std::string("\x02\0\0\0", 4),
           gxRemoveKeyLater);
    state.UninstallRunEntries.push_back(RunEntry("{app}\\cleanup.exe", "/quiet", "", rxDontWait));
  }

  void RunSequence() {
    Form().Show();
    Form().RunInstallSequence();
    forms::Application->ProcessMessages();  // the posted step message arrives
  }

  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> texts;
    for (const std::string& line : Events("status")) {
      const std::string prefix = "{\"event\":\"status\",\"text\":\"";
      texts.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 2));
    }
    return texts;
  }

  void ExpectCompleted() {
    EXPECT_TRUE(Form().InstallFinished);
    EXPECT_TRUE(Form().Run.Completed);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(Form().UndoLog.Records().empty());
    EXPECT_EQ(stepMessages_, 1);
  }
  void ExpectRolledBack(const std::string& before) {
    EXPECT_FALSE(Form().InstallFinished);
    EXPECT_TRUE(Form().UndoLog.Records().empty());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(stepMessages_, 0);
    EXPECT_TRUE(forms::Application->Terminated());
  }

  static std::unique_ptr<TUndoChanges> SavedLog() {
    auto log = std::make_unique<TUndoChanges>();
    log->LoadFromFile("C:\\App\\unins000.dat");
    return log;
  }

  int stepMessages_ = 0;
};

constexpr const char* kDirs = "正在建立目录...";
constexpr const char* kFiles = "正在释放文件...";
constexpr const char* kIcons = "正在创建程序图标...";
constexpr const char* kIni = "正在建立INI文件...";
constexpr const char* kRegistry = "正在建立注册表项目...";
constexpr const char* kSaving = "正在保存卸载信息...";

TEST_F(SequenceTest, RunsEveryStepThatAppliesWithItsStatusText) {
  struct Case {
    const char* what;
    std::uint16_t options;
    bool iconsWanted, noIconsChosen;
    int icons, ini, reg;
    std::int32_t iniCount;
    std::vector<std::string> texts;
    std::int64_t max, progress;
  };
  const Case cases[] = {
      {"nothing at all", 0, false, false, 0, 0, 0, 0, {kDirs, kFiles}, 0, 0},
      {"uninstallable, icons wanted",
       hoMakeUninstaller,
       true,
       false,
       0,
       0,
       0,
       0,
       {kDirs, kFiles, kIcons, kSaving},
       0,
       0},
      // The header's count decides, though the version filter left no entry.
      {"INI entries filtered out", 0, false, false, 0, 0, 0, 2, {kDirs, kFiles, kIni}, 0, 0},
      {"no icons chosen", 0, true, true, 1, 1, 1, 1, {kDirs, kFiles, kIni, kRegistry}, 3000, 2000},
  };
  for (const Case& c : cases) {
    Restart();
    TSetupState& state = SetupState();
    state.SetupHeader.Options = c.options;
    state.IconsWanted = c.iconsWanted;
    state.NoIconsChosen = c.noIconsChosen;
    for (int i = 0; i < c.icons; ++i)
      state.IconEntries.push_back(std::make_unique<TIconItem>());
    if (c.ini) AddIni("C:\\App\\a.ini", "S", "k", "v", nxWriteValue);
    if (c.reg) AddReg(0x80000001, "Software\\Demo", "", rdKeyOnly, "", 0);
    state.SetupHeader.IniCount = c.iniCount;
    RunSequence();
    std::vector<std::string> expected(c.texts.begin(), c.texts.end());
    EXPECT_EQ(StatusTexts(), expected) << c.what;
    EXPECT_EQ(Form().ProgressMax(), c.max) << c.what;
    EXPECT_EQ(Form().Progress(), c.progress) << c.what;
    EXPECT_EQ(Boxes(), 0) << c.what;
    EXPECT_TRUE(IsExistingDir("C:\\App")) << c.what;
    EXPECT_EQ(Form().FilenameLabel->Caption(), "");
    ExpectCompleted();
  }
}

TEST_F(SequenceTest, InstallsEverythingAndSavesTheUninstallLog) {
  FullPackage();
  RunSequence();
  ExpectCompleted();
  EXPECT_EQ(Boxes(), 0);
  EXPECT_TRUE(IsExistingDir("C:\\App\\Data\\Cache"));
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{kDirs, kFiles, kIni, kRegistry, kSaving}));
  EXPECT_EQ(Form().Progress(), 2000);
  const auto log = SavedLog();
  EXPECT_EQ(log->AppName, SetupState().SetupHeader.ProductName);
  EXPECT_EQ(log->AppDir, "C:\\App");
  EXPECT_TRUE(log->AdminInstall);
  const std::string listing = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                              U(SetupState().SetupHeader.ProductTitle) + "_qz1";
  EXPECT_EQ(RecordTexts(*log), (std::vector<std::string>{
                                   "1 13 C:\\App\\Data",
                                   "1 5 C:\\App\\*.log",
                                   "1 2 C:\\App",
                                   "1 2 C:\\App\\Data",
                                   "1 2 C:\\App\\Data\\Cache",
                                   "6 2147483650 " + listing,
                                   "11 0 C:\\App\\app.ini",
                                   "5 0 C:\\App\\app.ini|Settings",
                                   "4 0 C:\\App\\app.ini|Settings|Data",
                                   "6 2147483649 Software\\Demo",
                                   "6 2147483650 Software\\Demo",
                                   "0 1 C:\\App\\cleanup.exe|/quiet|",
                               }));
}

TEST_F(SequenceTest, ChecksForCancelExactlyAtItsCheckPoints) {
  FullPackage();
  std::vector<std::string> statusAtCheck;
  SetCancelCheckHook([&] { statusAtCheck.push_back(U(Form().StatusLabel->Caption())); });
  RunSequence();
  // After steps 1, 2, 3 and 5 to 8, and after each of the two INI entries.
  EXPECT_EQ(statusAtCheck,
            (std::vector<std::string>{"", "", kDirs, kFiles, kFiles, kIni, kIni, kIni, kRegistry}));
}

// Yes to the leave-setup question at the n-th check point: the machine is as it was, the
// uninstall log is gone and the question was the only box.
TEST_F(SequenceTest, CancelAtEveryCheckPointLeavesTheMachineAsItWas) {
  constexpr int kCheckPoints = 9;
  for (int n = 1; n <= kCheckPoints; ++n) {
    Restart();
    FullPackage();
    const std::string before = Snapshot();
    Script("answer yes 退出安装\n");
    int checks = 0;
    SetCancelCheckHook([&] {
      if (++checks == n) InstallForm->Close();
    });
    RunSequence();
    EXPECT_EQ(checks, n);
    ExpectRolledBack(before);
    EXPECT_FALSE(IsExistingPath("C:\\App\\unins000.dat")) << n;
    EXPECT_EQ(Boxes(), 1) << n;
    EXPECT_EQ(Boxes("\"caption\":\"退出安装\""), 1) << n;
  }
}

TEST_F(SequenceTest, AnsweringNoAtACheckPointChangesNothing) {
  FullPackage();
  RunSequence();
  const std::vector<std::string> reference = RecordTexts(*SavedLog());
  for (int n = 1; n <= 9; n += 4) {
    Restart();
    FullPackage();
    Script("answer no 退出安装\n");
    int checks = 0;
    SetCancelCheckHook([&] {
      if (++checks == n) InstallForm->Close();
    });
    RunSequence();
    ExpectCompleted();
    EXPECT_EQ(Boxes(), 1) << n;
    EXPECT_EQ(RecordTexts(*SavedLog()), reference) << n;
  }
}

TEST_F(SequenceTest, TheCancelButtonWorksWhileTheSequenceHandlesMessages) {
  FullPackage();
  const std::string before = Snapshot();
  Script("answer yes 退出安装\n");
  bool clicked = false;
  SetCancelCheckHook([&] {
    if (clicked || Form().StatusLabel->Caption().empty()) return;
    clicked = true;
    // The click is waiting among the pending messages of the next check point.
    QTimer::singleShot(0, [] { InstallForm->CancelButton->Click(); });
  });
  RunSequence();
  ExpectRolledBack(before);
}

// The INI and registry prompts made to fail: a read-only INI file, HKLM without
// administrative rights on NT.
struct PromptCase {
  const char* what;
  bool admin;
  const char* match;    // text of the prompt
  const char* skipped;  // the record the skipped entry still makes
};
const PromptCase kPromptCases[] = {
    {"read-only INI file", true, "在INI文件 C:\\\\Conf\\\\ro.ini 建立项目时发生错误。",
     "4 0 C:\\Conf\\ro.ini|S|k"},
    {"HKLM without rights", false, "建立注册表键 HKEY_LOCAL_MACHINE\\\\Software\\\\Demo 出错.",
     "6 2147483650 Software\\Demo"},
};

class PromptTest : public SequenceTest {
 protected:
  void Package(const PromptCase& c) {
    win::MachineOptions options;
    options.admin = c.admin;
    Restart(options);
    FullPackage();
    if (!c.admin) return;  // the HKLM entry of the package fails
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Conf", nullptr));
    machine_->WriteHostFile("C:\\Conf\\ro.ini", "[S]\r\n");
    ASSERT_TRUE(win::SetFileAttributesA("C:\\Conf\\ro.ini", win::FILE_ATTRIBUTE_READONLY));
    AddIni("C:\\Conf\\ro.ini", "S", "k", "v", nxWriteValue | nxRemoveKeyLater);
  }
  // The prompt's text as the script matches it (the transcript's UTF-8, unescaped).
  static std::string ScriptText(const PromptCase& c) {
    std::string text = c.match;
    for (std::size_t at; (at = text.find("\\\\")) != std::string::npos;)
      text.erase(at, 1);
    return text;
  }
};

TEST_F(PromptTest, AbortLeavesTheMachineAsItWas) {
  for (const PromptCase& c : kPromptCases) {
    Package(c);
    const std::string before = Snapshot();
    Script("answer abort \"" + ScriptText(c) + "\"\n");
    RunSequence();
    ExpectRolledBack(before);
    EXPECT_EQ(Boxes(), 1) << c.what;
    EXPECT_EQ(Boxes(c.match), 1) << c.what;
  }
}

TEST_F(PromptTest, IgnoreSkipsTheEntryButKeepsItsRecords) {
  for (const PromptCase& c : kPromptCases) {
    Package(c);
    Script("answer ignore \"" + ScriptText(c) + "\"\n");
    RunSequence();
    ExpectCompleted();
    EXPECT_EQ(Boxes(), 1) << c.what;
    EXPECT_EQ(Boxes(c.match), 1) << c.what;
    const std::vector<std::string> records = RecordTexts(*SavedLog());
    auto has = [&](const std::string& record) {
      return std::find(records.begin(), records.end(), record) != records.end();
    };
    EXPECT_TRUE(has(c.skipped)) << c.what;
    if (c.admin) {
      char value[16] = {};
      win::GetPrivateProfileStringA("S", "k", "<none>", value, sizeof value, "C:\\Conf\\ro.ini");
      EXPECT_STREQ(value, "<none>");
    } else {
      // The listing went under HKEY_CURRENT_USER, whose list key it made and records.
      EXPECT_TRUE(has("8 2147483649 Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    }
  }
}

TEST_F(SequenceTest, ADirectoryThatCannotBeMadeShowsTheErrorAndRollsBack) {
  machine_->WriteHostFile("C:\\Blocked", "a file in the way");
  AddDir("{app}\\Data");
  AddDir("C:\\Blocked\\Sub");
  const std::string before = Snapshot();
  RunSequence();
  ExpectRolledBack(before);
  const auto boxes = Events("messagebox");
  ASSERT_EQ(boxes.size(), 2u);
  // The standard error box (no kind), the message with "." added, the application's title.
  EXPECT_EQ(boxes[0].find("\"kind\""), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("\"icon\":\"stop\",\"caption\":\"" + U(forms::Application->Title()) +
                          "\",\"text\":\"安装程序无法建立目录“C:\\\\Blocked”.\""),
            std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[1].find("\"kind\":\"mkStop\""), std::string::npos) << boxes[1];
  EXPECT_NE(
      boxes[1].find("\"text\":\"安装程序没有完成。\\r\\n\\r\\n请纠正错误后再运行安装程序。\""),
      std::string::npos)
      << boxes[1];
}

TEST_F(SequenceTest, AFailedLogSaveRollsBackAndDeletesTheLog) {
  SetupState().SetupHeader.Options = hoMakeUninstaller;
  AddDir("{app}\\Data");
  AddReg(0x80000001, "Software\\Demo", "", rdKeyOnly, "", gxRemoveKeyLater);
  const std::string before = Snapshot();
  win::InjectFault(win::FaultPoint::WriteFile, 1, win::ERROR_DISK_FULL);
  RunSequence();
  ExpectRolledBack(before);
  EXPECT_EQ(Boxes(), 2);
  EXPECT_EQ(Boxes("安装程序没有完成。"), 1);
}

TEST_F(SequenceTest, AnINIFileTheInstallationMadeGoesWithTheRollback) {
  AddIni("{app}\\new.ini", "S", "k", "v", nxWriteValue | nxRemoveSectionLater);
  AddIni("{app}\\new.ini", "S", "j", "w", nxWriteValue);  // the file exists now: no record
  AddIni("fresh.ini", "S", "k", "v", nxWriteValue);       // a bare name: the Windows directory
  const std::string before = Snapshot();
  Script("answer yes 退出安装\n");
  std::vector<std::string> records;
  int entries = 0;
  SetCancelCheckHook([&] {
    if (U(Form().StatusLabel->Caption()) != kIni || ++entries < 3) return;
    records = RecordTexts(Form().UndoLog);
    InstallForm->Close();
  });
  RunSequence();
  // Each file before the records of its entry, so that it is taken back after them; the
  // value without a remove flag is still in fresh.ini then, and the file goes all the same.
  EXPECT_EQ(records, (std::vector<std::string>{"1 2 C:\\App", "11 0 C:\\App\\new.ini",
                                               "5 0 C:\\App\\new.ini|S",
                                               "11 0 " + SetupState().WinDir + "\\fresh.ini"}));
  ExpectRolledBack(before);
}

// Folders left for the end have no undo record: a rollback removes them first, so that the
// application directory goes too.
TEST_F(SequenceTest, FoldersLeftForTheEndGoWithTheRollback) {
  AddDir(A("{app}\\缓存"), dxRemoveAtEnd);
  AddDir(A("{app}\\甲"), dxRemoveAtEnd);
  AddDir(A("{app}\\甲\\乙"), dxRemoveAtEnd);
  const std::string before = Snapshot();
  Script("answer yes 退出安装\n");
  SetCancelCheckHook([&] {
    if (U(Form().StatusLabel->Caption()) == kDirs) InstallForm->Close();
  });
  RunSequence();
  ExpectRolledBack(before);
  EXPECT_FALSE(IsExistingDir("C:\\App"));
}

}  // namespace
