// The icon step: shell links read back by lnkinfo, their folders and records, icons outside
// the group, ixNeedTarget and ixKeepAtUninstall, the uninstall icon rule, a link that cannot
// be saved; on the old shell the DDE command texts as Program Manager receives them, the items
// and records, Program Manager not running and an add-item command that is too long.
#include "install/programicons.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "common/fileattr.h"
#include "forms/core/hooks.h"
#include "installtest.h"
#include "platform/kernel32/files.h"
#include "platform/progman/progman.h"
#include "platform/shell32/notify.h"
#include "platform/user32/ddeserver.h"
#include "setup/dirconst.h"
#include "setup/discovery.h"
#include "support/shelllink.h"
#include "testsupport/lnkinfo.h"

namespace {

using namespace install_test;
using testsupport::ExpectLnkinfoFields;
using testsupport::HaveLnkinfo;

// Program Manager as the machine runs it, writing down every command text it receives.
class RecordingConversation : public win::DdeServerConversation {
 public:
  explicit RecordingConversation(std::vector<std::string>& commands) : commands_(commands) {}
  win::UINT Execute(const std::string& command) override {
    commands_.push_back(U(command));
    return win::ProgmanExecute(conversation_, command);
  }
  bool Request(const std::string& item, std::string& reply) override {
    return win::ProgmanRequest(item, reply);
  }

 private:
  std::vector<std::string>& commands_;
  win::ProgmanConversation conversation_;
};

class ProgramIconsTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    Prepare();
  }
  void TearDown() override {
    win::RegisterProgmanServer();  // the machine's own Program Manager again
    InstallTest::TearDown();
  }

  // A fresh machine of the profile with the directories of start-up, icons wanted.
  void Restart(const std::string& profile) {
    win::MachineOptions options;
    options.profile = profile;
    StartMachine(options);
    Prepare();
  }
  void Prepare() {
    DiscoverDirectories(SetupState());
    SetupState().IconsWanted = true;
  }

  void AddIcon(const std::string& name, const std::string& target, std::uint8_t flags = 0,
               const std::string& parameters = "", const std::string& workingDir = "",
               const std::string& iconFile = "", std::int32_t iconIndex = 0) {
    auto entry = std::make_unique<TIconItem>();
    entry->IconName = A(name);
    entry->Target = A(target);
    entry->Parameters = A(parameters);
    entry->WorkingDir = A(workingDir);
    entry->IconFile = A(iconFile);
    entry->IconIndex = iconIndex;
    entry->Flags = flags;
    SetupState().IconEntries.push_back(std::move(entry));
  }
  // Options of an uninstallable installation; the uninstaller's path as the driver set it.
  void Uninstallable(std::uint16_t extra, bool listingWritten) {
    SetupState().SetupHeader.Options = hoMakeUninstaller | extra;
    Form().Run.UninstallerPath = "C:\\App\\unins000.exe";
    Form().Run.ListingWritten = listingWritten;
  }

  // The step in a progress window made now (its gauge counts the icon entries added).
  void MakeIcons() {
    Form();
    MakeProgramIcons();
  }

  // The program group's folder (UTF-8) and a link's host file.
  std::string Group() const { return U(ExpandConstants("{group}")); }
  std::string LinkHost(const std::string& utf8Path) const { return machine_->Host(A(utf8Path)); }
  bool LinkExists(const std::string& utf8Path) const { return IsExistingFile(A(utf8Path)); }

  // The link's ShowCommand (header offset 0x3C).
  static int ShowCommand(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return bytes.size() < 0x40 ? -1 : static_cast<unsigned char>(bytes[0x3C]);
  }

  static std::string ShellLog() {
    std::ifstream in(win::ShellLogPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  // Program Manager, recording its commands into commands_.
  void RecordProgman() {
    win::DdeServer server;
    server.service = "PROGMAN";
    server.topic = "PROGMAN";
    server.running = [] { return true; };
    server.answerDelayMs = [] { return 0L; };
    server.connect = [this] { return std::make_unique<RecordingConversation>(commands_); };
    win::RegisterDdeServer(std::move(server));
  }
  // Program Manager's answer for the group, in UTF-8.
  static std::string GroupReply(const std::string& group) {
    std::string reply;
    if (!win::ProgmanRequest(A(group), reply)) return "<no group>";
    return U(reply);
  }

  TComInitialization com_;
  std::vector<std::string> commands_;
};

TEST_F(ProgramIconsTest, NewShellLinksCarryEveryFieldOfTheirEntry) {
  AddIcon("{group}\\星光记事本", "{app}\\星光.exe", ixStartMinimized, "/n \"{app}\\a b.txt\"",
          "{app}", "{app}\\icons.dll", 3);
  AddIcon("{group}\\帮助", "{app}\\help.txt");
  MakeIcons();

  const std::string group = Group();
  EXPECT_EQ(Boxes(), 0);
  EXPECT_EQ(Form().Progress(), 2000);
  EXPECT_EQ(ShowCommand(LinkHost(group + "\\星光记事本.lnk")), 7);  // minimised
  EXPECT_EQ(ShowCommand(LinkHost(group + "\\帮助.lnk")), 1);        // normal
  if (HaveLnkinfo()) {
    ExpectLnkinfoFields(LinkHost(group + "\\星光记事本.lnk"),
                        {{"Local path", "C:\\App\\星光.exe"},
                         {"Description", "星光记事本"},
                         {"Command line arguments", "/n \"C:\\App\\a b.txt\""},
                         {"Working directory", "C:\\App"},
                         {"Icon location", "C:\\App\\icons.dll"},
                         {"Icon index", "3"}},
                        "full");
    ExpectLnkinfoFields(LinkHost(group + "\\帮助.lnk"),
                        {{"Local path", "C:\\App\\help.txt"},
                         {"Description", "帮助"},
                         {"Working directory", ""},
                         {"Icon location", ""}},
                        "bare");
  }
  // Before each link its group folder (recorded also when the first icon made it), then the
  // link with its .pif name.
  EXPECT_EQ(
      RecordTexts(Form().UndoLog),
      (std::vector<std::string>{"1 18 " + group, "2 32 " + group + "\\星光记事本.lnk|",
                                "2 32 " + group + "\\星光记事本.pif|", "1 18 " + group,
                                "2 32 " + group + "\\帮助.lnk|", "2 32 " + group + "\\帮助.pif|"}));
  // The shell hears of each link and of its folder.
  const std::string notes = ShellLog();
  for (const char* name : {"星光记事本", "帮助"}) {
    const std::string created = "SHCNE_CREATE SHCNF_PATHA \"" + group + "\\" + name + ".lnk\"\n" +
                                "SHCNE_UPDATEDIR SHCNF_PATHA|SHCNF_FLUSH \"" + group + "\"\n";
    EXPECT_NE(notes.find(created), std::string::npos) << name << "\n" << notes;
  }
}

TEST_F(ProgramIconsTest, FoldersRecordsAndTheGaugeFollowTheEntryFlags) {
  struct Case {
    const char* what;
    const char* name;
    const char* target;
    std::uint8_t flags;
    bool groupExists;
    bool made;
    bool groupRecorded;  // the group folder: recorded for removal
    bool linkRecorded;   // the link and its .pif name
  };
  const Case cases[] = {
      {"in the group", "{group}\\甲", "{app}\\a.exe", 0, false, true, true, true},
      // Recorded although it existed, so the uninstall takes it away once it is empty.
      {"existing group folder", "{group}\\甲", "{app}\\a.exe", 0, true, true, true, true},
      {"outside the group", "{commondesktop}\\甲", "{app}\\a.exe", 0, false, true, false, true},
      {"new folder outside the group", "{app}\\链接\\甲", "{app}\\a.exe", 0, false, true, false,
       true},
      {"kept at uninstall", "{group}\\甲", "{app}\\a.exe", ixKeepAtUninstall, false, true, false,
       false},
      {"target missing", "{group}\\甲", "{app}\\none.exe", ixNeedTarget, false, false, false,
       false},
      {"target present", "{group}\\甲", "{app}\\a.exe", ixNeedTarget, false, true, true, true},
  };
  for (const Case& c : cases) {
    Restart("nt4");
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
    machine_->WriteHostFile("C:\\App\\a.exe", "MZ");
    if (c.groupExists) {
      ASSERT_TRUE(win::CreateDirectoryA(ExpandConstants("{group}").c_str(), nullptr));
    }
    AddIcon(c.name, c.target, c.flags);
    MakeIcons();

    const std::string link = U(ExpandConstants(A(c.name))) + ".lnk";
    const std::string folder = link.substr(0, link.rfind('\\'));
    EXPECT_EQ(LinkExists(link), c.made) << c.what;
    EXPECT_EQ(Form().Progress(), c.made ? 1000 : 0) << c.what;
    EXPECT_EQ(Boxes(), 0) << c.what;
    std::vector<std::string> records;
    if (c.groupRecorded) records.push_back("1 18 " + folder);
    if (c.linkRecorded) {
      records.push_back("2 32 " + link + "|");
      records.push_back("2 32 " + link.substr(0, link.size() - 4) + ".pif|");
    }
    EXPECT_EQ(RecordTexts(Form().UndoLog), records) << c.what;
  }
}

TEST_F(ProgramIconsTest, TheUninstallIconIsMadeWhenNoListingOffersTheUninstall) {
  struct Case {
    const char* what;
    std::uint16_t options;  // beside hoMakeUninstaller; 0xFFFF: not uninstallable
    bool listingWritten;
    const char* title;
    const char* icon;  // the link's name in the group, "" for none
  };
  const Case cases[] = {
      {"no listing", 0, false, "", "卸载 演示程序"},
      {"listing written", 0, true, "", ""},
      {"listing written, forced", hoForceUninstallIcon, true, "", "卸载 演示程序"},
      {"own title", 0, false, "删除星光", "删除星光"},
      {"not uninstallable", 0xFFFF, false, "", ""},
  };
  for (const Case& c : cases) {
    Restart("nt4");
    Uninstallable(c.options == 0xFFFF ? 0 : c.options, c.listingWritten);
    if (c.options == 0xFFFF) SetupState().SetupHeader.Options = 0;
    SetupState().SetupHeader.UninstallIconTitle = A(c.title);
    MakeProgramIcons();

    const std::string link = Group() + "\\" + c.icon + ".lnk";
    std::vector<std::string> records;
    if (*c.icon) {
      EXPECT_TRUE(LinkExists(link)) << c.what;
      records = {"1 18 " + Group(), "2 32 " + link + "|",
                 "2 32 " + Group() + "\\" + c.icon + ".pif|"};
      if (HaveLnkinfo())
        ExpectLnkinfoFields(LinkHost(link),
                            {{"Local path", "C:\\App\\unins000.exe"},
                             {"Description", c.icon},
                             {"Command line arguments", ""},
                             {"Working directory", ""},
                             {"Icon location", ""}},
                            c.what);
    }
    EXPECT_EQ(RecordTexts(Form().UndoLog), records) << c.what;
  }
}

TEST_F(ProgramIconsTest, ALinkThatCannotBeSavedIsShownAndTheNextIconsAreMade) {
  SetupState().SetupHeader.Options = hoMakeUninstaller | hoForceUninstallIcon;
  AddIcon("{group}\\甲", "{app}\\a.exe");
  AddIcon("{group}\\乙", "{app}\\b.exe");
  AddIcon("{group}\\丙", "{app}\\c.exe");
  // A folder where the second link would go: the link cannot be written.
  ASSERT_TRUE(win::CreateDirectoryA(ExpandConstants("{group}").c_str(), nullptr));
  ASSERT_TRUE(win::CreateDirectoryA((ExpandConstants("{group}") + A("\\乙.lnk")).c_str(), nullptr));
  Form().Show();
  Form().RunInstallSequence();

  EXPECT_TRUE(Form().InstallFinished);
  EXPECT_EQ(Boxes(), 1);
  EXPECT_EQ(Boxes("\"icon\":\"stop\""), 1);
  EXPECT_TRUE(LinkExists(Group() + "\\甲.lnk"));
  EXPECT_TRUE(LinkExists(Group() + "\\丙.lnk"));  // the loop went on
  EXPECT_TRUE(LinkExists(Group() + "\\卸载 演示程序.lnk"));
  TUndoChanges log;
  log.LoadFromFile("C:\\App\\unins000.dat");
  const std::vector<std::string> all = RecordTexts(log);
  for (const char* name : {"甲", "丙", "卸载 演示程序"})
    EXPECT_NE(std::find(all.begin(), all.end(), "2 32 " + Group() + "\\" + name + ".lnk|"),
              all.end())
        << name;
  EXPECT_EQ(std::find(all.begin(), all.end(), "2 32 " + Group() + "\\乙.lnk|"), all.end());
}

// The error box of an icon stands over the gauge as it is, also within a frame of the last
// painting: two icons made, the third cannot be saved.
TEST_F(ProgramIconsTest, AnIconsErrorBoxShowsTheGaugeAsItStands) {
  struct TSeenAtBox : forms::TFormsListener {
    int gauge = -1, progress = -1;
    forms::TBoxAnswer AnswerMessageBox(const forms::TMessageBoxQuery&) override {
      gauge = InstallForm->ProgressGauge->Progress();
      progress = static_cast<int>(InstallForm->Progress());
      return {};
    }
  };
  AddIcon("{group}\\甲", "{app}\\a.exe");
  AddIcon("{group}\\乙", "{app}\\b.exe");
  AddIcon("{group}\\丙", "{app}\\c.exe");
  ASSERT_TRUE(win::CreateDirectoryA(ExpandConstants("{group}").c_str(), nullptr));
  ASSERT_TRUE(win::CreateDirectoryA((ExpandConstants("{group}") + A("\\丙.lnk")).c_str(), nullptr));
  TSeenAtBox seen;
  forms::AddListener(&seen);
  Script("");  // the script's driver listens after this test's listener
  Form().SetProgressFrame(std::chrono::hours(1));  // however slowly the test runs
  Form().Show();
  Form().RunInstallSequence();
  forms::RemoveListener(&seen);
  EXPECT_EQ(seen.progress, 2000);
  EXPECT_EQ(seen.gauge, seen.progress);
}

TEST_F(ProgramIconsTest, ProgramManagerReceivesTheCommandsOfTheGroupAndItsItems) {
  Restart("nt351");
  RecordProgman();
  AddIcon("{group}\\星光记事本", "{app}\\My App.exe", 0, "/n", "{app}", "{app}\\icons.dll", 0);
  // Not in the group by its name, yet added to it: the create-group text comes first.
  AddIcon("帮助", "{app}\\help.exe", ixStartMinimized);
  AddIcon("{group}\\留下", "{app}\\keep.exe", ixKeepAtUninstall);
  Uninstallable(0, false);
  MakeProgramIcons();

  EXPECT_EQ(Boxes(), 0);
  EXPECT_EQ(commands_, (std::vector<std::string>{
                           "[CreateGroup(\"演示\")]",
                           "[ShowGroup(\"演示\",5)]",
                           "[ReplaceItem(\"星光记事本\")]",
                           "[CreateGroup(\"演示\")][AddItem(\"C:\\App\\My App.exe\" /n,"
                           "\"星光记事本\",\"C:\\App\\icons.dll\",0,,,\"C:\\App\")]",
                           "[ReplaceItem(\"帮助\")]",
                           "[CreateGroup(\"演示\")][AddItem(C:\\App\\help.exe,\"帮助\",,,,,,,1)]",
                           "[ReplaceItem(\"留下\")]",
                           "[CreateGroup(\"演示\")][AddItem(C:\\App\\keep.exe,\"留下\",,,,,)]",
                           "[ReplaceItem(\"卸载 演示程序\")]",
                           "[CreateGroup(\"演示\")][AddItem(C:\\App\\unins000.exe,"
                           "\"卸载 演示程序\",,,,,)]",
                       }));
  const std::string group = GroupReply("演示");
  EXPECT_NE(group.find(",4\r\n"), std::string::npos) << group;
  for (const char* name : {"星光记事本", "帮助", "留下", "卸载 演示程序"})
    EXPECT_NE(group.find(std::string("\"") + name + "\""), std::string::npos) << name;
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"3 0 演示|", "3 0 演示|星光记事本", "3 0 演示|帮助",
                                      "3 0 演示|卸载 演示程序"}));
  // 1000 per icon; the gauge's range holds the icon entries only, so the uninstall icon's
  // units stay at its end.
  EXPECT_EQ(Form().Progress(), 3000);
  EXPECT_EQ(Form().ProgressMax(), 3000);
}

TEST_F(ProgramIconsTest, WithoutProgramManagerTheErrorShowsOnceAndTheIniStepFollows) {
  Restart("nt351");
  machine_->SetProfileValue("progman", false);
  InitNewShellFlag();
  SetupState().SetupHeader.Options = hoMakeUninstaller;
  AddIcon("{group}\\甲", "{app}\\a.exe");
  AddIcon("{group}\\乙", "{app}\\b.exe");
  AddIni("{app}\\app.ini", "Settings", "Path", "{app}", nxWriteValue);
  const std::string before = Snapshot();
  Form().Show();
  Form().RunInstallSequence();

  EXPECT_TRUE(Form().InstallFinished);
  EXPECT_EQ(Boxes(), 1);
  EXPECT_EQ(Boxes("DDE: 不能建立 DDE 连接"), 1);
  EXPECT_EQ(GroupReply("演示"), "<no group>");
  EXPECT_TRUE(IsExistingFile("C:\\App\\app.ini"));
  TUndoChanges log;
  log.LoadFromFile("C:\\App\\unins000.dat");
  for (const std::string& record : RecordTexts(log))
    EXPECT_NE(record.rfind("3 ", 0), 0u) << record;
}

TEST_F(ProgramIconsTest, AnAddItemCommandTooLongForItsBufferIsThatIconsError) {
  Restart("nt351");
  RecordProgman();
  const std::string longName = "{app}\\" + std::string(2100, 'x') + ".exe";
  AddIcon("{group}\\长", longName);
  AddIcon("{group}\\短", "{app}\\a.exe");
  Uninstallable(0, false);
  MakeProgramIcons();

  EXPECT_EQ(Boxes(), 1);
  EXPECT_EQ(Boxes("程序管理器项目“长”的命令太长"), 1);
  for (const std::string& command : commands_)
    EXPECT_LT(A(command).size(), 2048u) << command.substr(0, 80);
  const std::string group = GroupReply("演示");
  EXPECT_EQ(group.find("\"长\""), std::string::npos);
  EXPECT_NE(group.find("\"短\""), std::string::npos) << group;  // the loop went on
  EXPECT_NE(group.find("\"卸载 演示程序\""), std::string::npos) << group;
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"3 0 演示|", "3 0 演示|短", "3 0 演示|卸载 演示程序"}));
}

}  // namespace
