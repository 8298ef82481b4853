// Replaying an undo log on a machine made for the test, in rollback and uninstall mode: the
// order, every record kind, the questions and error boxes, Program Manager with and without
// it running.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <cstring>

#include "../forms/testutil.h"
#include "automation/driver.h"
#include "automation/testutil.h"
#include "common/fileattr.h"
#include "common/pathstr.h"
#include "common/syspaths.h"
#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/gdi32/fonts.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/moveex.h"
#include "platform/kernel32/profile.h"
#include "platform/progman/progman.h"
#include "platform/progman/progman_store.h"
#include "platform/shell32/notify.h"
#include "platform/user32/messages.h"
#include "support/instfunc.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/regserver.h"
#include "undo/replay.h"
#include "undo/undolog.h"

namespace {

using testsupport::TempMachine;

// Counts the waits a replay asks for. It is global because CountSleep is a free function with no
// object to hold the count; SetUp zeroes it, so a test built on ReplayTest starts from 0.
int sleeps = 0;
// Takes the place of the real wait during a replay. It returns at once, so twenty waits of 250 ms
// cost a test no time, and it fails the test if the length of a wait changes.
void CountSleep(unsigned milliseconds) {
  EXPECT_EQ(milliseconds, 250u);
  ++sleeps;
}

// Takes a path of the test machine and is true for directories as well as files, since both have
// attributes.
bool Exists(const std::string& path) {
  return win::GetFileAttributesA(path) != win::INVALID_FILE_ATTRIBUTES;
}

// Takes a path of the host, not one such as C:\App. Binary mode keeps line ends as written, and a
// file that cannot be opened gives "", so a log nobody wrote reads as empty.
std::string ReadHost(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets a REG_SZ value (creating the key), or a REG_DWORD when text is empty.
void SetValue(win::HKEY root, const std::string& key, const std::string& name,
              const std::string& text, win::DWORD number = 0) {
  win::HKEY k = 0;
  // A failed ASSERT in a helper leaves only the helper: the test calling it is marked as failed
  // but runs on.
  ASSERT_EQ(
      win::RegCreateKeyExA(root, key, 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &k, nullptr),
      win::ERROR_SUCCESS);
  // Empty text selects the number, so this helper cannot store an empty string. The size of a
  // string counts its closing zero: "test.fnt" is stored as 9 bytes.
  if (text.empty())
    win::RegSetValueExA(k, name, 0, win::REG_DWORD, reinterpret_cast<const win::BYTE*>(&number), 4);
  else
    win::RegSetValueExA(k, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(text.c_str()),
                        static_cast<win::DWORD>(text.size() + 1));
  win::RegCloseKey(k);
}

// Asks only for the right to query, so it also works for a user without administrator rights. Any
// failure to open the key counts as the key missing.
bool KeyExists(win::HKEY root, const std::string& key) {
  win::HKEY k = 0;
  if (win::RegOpenKeyExA(root, key, 0, win::KEY_QUERY_VALUE, &k) != win::ERROR_SUCCESS)
    return false;
  win::RegCloseKey(k);
  return true;
}

// The value's type and data, or type REG_NONE when it is missing.
std::pair<win::DWORD, std::string> Value(win::HKEY root, const std::string& key,
                                         const std::string& name) {
  win::HKEY k = 0;
  std::pair<win::DWORD, std::string> result{win::REG_NONE, ""};
  if (win::RegOpenKeyExA(root, key, 0, win::KEY_QUERY_VALUE, &k) != win::ERROR_SUCCESS)
    return result;
  // A value of more than 256 bytes makes the query fail and so looks like a missing one; the
  // values in these tests are far shorter.
  win::BYTE data[256];
  win::DWORD size = sizeof data, type = 0;
  // The query sets size to the real length, and the string is built from it, so zero bytes
  // survive: a REG_DWORD of 1 comes back as the four bytes 01 00 00 00, a REG_SZ with its closing
  // zero.
  if (win::RegQueryValueExA(k, name, nullptr, &type, data, &size) == win::ERROR_SUCCESS)
    result = {type, std::string(reinterpret_cast<char*>(data), size)};
  win::RegCloseKey(k);
  return result;
}

// Gives the type of the count value as text, not the count: "4" (REG_DWORD) while a count is
// stored, "0" (REG_NONE) once the value is gone.
std::string SharedValue(const std::string& file) {
  return std::to_string(Value(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, file).first);
}

// Gives each test a machine with an empty C:\App, an undo log, a transcript of the message boxes
// and a counted sleep. A test adds records to log_, replays them, then looks at the machine and
// the transcript.
class ReplayTest : public testsupport::MachineTest {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    automation::StartScript("");  // a box nobody expects is answered and shows in the transcript
    sleeps = 0;
    // The sleep hook outlives the fixture, so the earlier one is kept for TearDown to put back;
    // otherwise later tests would go on counting here.
    previousSleep_ = SetReplaySleep(CountSleep);
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
  }
  void TearDown() override {
    SetReplaySleep(previousSleep_);
    automation::StopScript();
  }
  // The default content serves tests that only ask whether the file is still there.
  void File(const std::string& path, const std::string& content = "x") {
    machine_.WriteHostFile(path, content);
  }
  std::string ShellLog() { return ReadHost(win::ShellLogPath()); }
  // Reads the fixture's own transcript. A test that opens another one for each case must ask that
  // one instead.
  std::vector<nlohmann::json> Boxes() { return transcript_.Events("messagebox"); }

  automationtest::TTempTranscript transcript_;
  TUndoChanges log_;
  TReplaySleep previousSleep_ = nullptr;
};

// The records stand in the order an installation makes things, parent before child. Replayed from
// the end, b.txt and a.txt go first, then sub, then C:\App; in the other order C:\App would still
// be full when its turn came.
TEST_F(ReplayTest, NewestFirstSoDirectoriesAreEmptyByThenAndTheShellHearsOfIt) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\App\\sub", nullptr));
  File("C:\\App\\sub\\a.txt");
  File("C:\\App\\b.txt");
  // Only this directory record carries pfNotifyShell, so the shell log below has an SHCNE_RMDIR
  // for C:\App and none for C:\App\sub.
  log_.AddChange(ukRemovePath, {"C:\\App"}, pfIsDir | pfNotifyShell);
  log_.AddChange(ukRemovePath, {"C:\\App\\sub"}, pfIsDir);
  log_.AddChange(ukRemoveFile, {"C:\\App\\sub\\a.txt", "", "", ""}, ffNotifyShell);
  log_.AddChange(ukRemoveFile, {"C:\\App\\b.txt", "", "", ""}, ffNotifyShell);
  // The argument chooses the mode: false is a rollback, true an uninstall.
  EXPECT_TRUE(log_.Replay(false));
  // A replay uses up its records, which is why later tests can fill the same log again.
  EXPECT_EQ(log_.Count(), 0u);
  EXPECT_FALSE(Exists("C:\\App"));
  // Each directory was empty when its turn came, so no removal had to be retried.
  EXPECT_EQ(sleeps, 0);
  // Of the folders noted (C:\App, C:\App\sub, C:\) only the root still exists at the end.
  EXPECT_EQ(ShellLog(),
            "SHCNE_DELETE SHCNF_PATHA \"C:\\App\\b.txt\"\n"
            "SHCNE_DELETE SHCNF_PATHA \"C:\\App\\sub\\a.txt\"\n"
            "SHCNE_RMDIR SHCNF_PATHA \"C:\\App\"\n"
            "SHCNE_UPDATEDIR SHCNF_PATHA|SHCNF_FLUSH \"C:\\\"\n");
  EXPECT_TRUE(Boxes().empty());
}

// With a pending file the new content waits under the temporary name and the destination is still
// the old file, so a rollback deletes the temporary file and spares the destination. An uninstall
// deletes the destination whatever ffExisted or ffKeepOnRollback say.
TEST_F(ReplayTest, RollbackKeepsWhatExistedAndRemovesPendingFilesUnderTheirTemporaryName) {
  const struct {
    const char* name;
    std::uint32_t flags;
    bool pending, uninstalling, destinationStays, temporaryStays;
  } cases[] = {
      {"existed, rollback", ffExisted, false, false, true, false},
      {"existed, uninstall", ffExisted, false, true, false, false},
      {"new file, rollback", 0, false, false, false, false},
      {"pending rename, rollback", 0, true, false, true, false},
      {"existed and pending, rollback", ffExisted, true, false, true, false},
      {"pending rename, uninstall", 0, true, true, false, true},
      {"keep on rollback", ffKeepOnRollback, false, false, true, false},
      {"keep on rollback, uninstall", ffKeepOnRollback, false, true, false, false},
  };
  for (const auto& c : cases) {
    // Written anew for each case, because the case before may have deleted it.
    File("C:\\App\\x.dll", "new content");
    if (c.pending) File("C:\\App\\qz-00001.tmp");
    TUndoChanges log;
    log.AddChange(ukRemoveFile,
                  {"C:\\App\\x.dll", c.pending ? "C:\\App\\qz-00001.tmp" : "", "", ""}, c.flags);
    EXPECT_TRUE(log.Replay(c.uninstalling)) << c.name;
    EXPECT_EQ(Exists("C:\\App\\x.dll"), c.destinationStays) << c.name;
    if (c.destinationStays) {
      EXPECT_EQ(machine_.ReadHostFile("C:\\App\\x.dll"), "new content") << c.name;
    }
    // For a case without a pending file this only confirms that none is lying about from an
    // earlier round.
    EXPECT_EQ(Exists("C:\\App\\qz-00001.tmp"), c.temporaryStays) << c.name;
    // The case "pending rename, uninstall" leaves this file behind; without the deletion the next
    // case, which expects none, would fail.
    win::DeleteFileA("C:\\App\\qz-00001.tmp");
  }
  // A path record marked uninstall-only stays out of a rollback.
  File("C:\\App\\later.txt");
  log_.AddChange(ukRemovePath, {"C:\\App\\*.txt"}, pfUninstallOnly | pfDeleteFiles);
  // A record passed over because of the mode does not count as a failure. The replay still empties
  // the log, so the record is added again for the uninstall below.
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_TRUE(Exists("C:\\App\\later.txt"));
  log_.AddChange(ukRemovePath, {"C:\\App\\*.txt"}, pfUninstallOnly | pfDeleteFiles);
  EXPECT_TRUE(log_.Replay(true));
  EXPECT_FALSE(Exists("C:\\App\\later.txt"));
  EXPECT_TRUE(Boxes().empty());
}

// A rollback takes back the rename it recorded for the next start, and only that one: the
// registry's pending renames on NT, the WININIT.INI entry on 95 (the file goes when nothing
// else is left in it).
TEST(ReplayRestart, RollbackTakesBackItsPendingRenameOnly) {
  for (const char* profile : {"nt4", "win95"}) {
    for (bool another : {false, true}) {
      // Each round has a machine of its own, so a rename scheduled in one round cannot show up in
      // the next.
      testsupport::TempMachine machine(profile);
      ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
      for (const char* f :
           {"C:\\App\\x.dll", "C:\\App\\qz-00001.tmp", "C:\\App\\y.dll", "C:\\App\\qz-00002.tmp"})
        machine.WriteHostFile(f, "x");
      ScheduleReplaceAtRestart("C:\\App\\qz-00001.tmp", "C:\\App\\x.dll");
      // This second rename has no record in the log, so it must survive the rollback unchanged.
      if (another) ScheduleReplaceAtRestart("C:\\App\\qz-00002.tmp", "C:\\App\\y.dll");
      TUndoChanges log;
      // The record names the destination first and the temporary file second, while the scheduling
      // call above takes them the other way round.
      log.AddChange(ukRemoveFile, {"C:\\App\\x.dll", "C:\\App\\qz-00001.tmp", "", ""}, 0);
      const std::string what = std::string(profile) + (another ? ", another pending" : "");
      EXPECT_TRUE(log.Replay(false)) << what;
      EXPECT_FALSE(IsExistingFile("C:\\App\\qz-00001.tmp")) << what;
      std::string pending;
      if (std::string(profile) == "nt4") {
        win::HKEY key = 0;
        ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, win::kSessionManagerKey, 0,
                                     win::KEY_QUERY_VALUE, &key),
                  win::ERROR_SUCCESS);
        char value[512] = {};
        win::DWORD size = sizeof value;
        // When the value is gone the query fails and pending stays empty, which is the result
        // expected if the only rename was taken back.
        if (win::RegQueryValueExA(key, win::kPendingRenamesValue, nullptr, nullptr,
                                  reinterpret_cast<win::BYTE*>(value), &size) == win::ERROR_SUCCESS)
          pending.assign(value, size);
        win::RegCloseKey(key);
        // A zero byte inside a literal would end the string there, so it is added as a string of
        // length 1.
        const std::string nul(1, '\0');
        // The value is a list of pairs, source then destination, each closed by a zero byte, with
        // one more zero at the end. The "!" before the destination lets the rename replace an
        // existing file.
        EXPECT_EQ(pending, another ? "\\??\\C:\\App\\qz-00002.tmp" + nul + "!\\??\\C:\\App\\y.dll" +
                                         nul + nul
                                   : std::string())
            << what;
      } else {
        // An entry in WININIT.INI reads destination=source, the reverse of the order in the NT
        // value.
        const std::string ini = AppendPathSep(WindowsDirPath()) + "WININIT.INI";
        EXPECT_EQ(IsExistingFile(ini), another) << what;
        if (another) {
          std::string text = machine.ReadHostFile(ini);
          // Upper case on both sides makes the comparison ignore the case in which the paths were
          // written. The cast to unsigned char is needed because toupper is undefined for negative
          // values.
          for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          EXPECT_EQ(text, "[RENAME]\r\nC:\\APP\\Y.DLL=C:\\APP\\QZ-00002.TMP\r\n") << what;
        }
      }
    }
  }
}

// The count is lowered first and decides the rest: 2 becomes 1 and the file stays in either mode;
// 1 becomes nothing, the value goes, and the file is deleted at once in a rollback but only after
// a Yes in an uninstall.
TEST_F(ReplayTest, SharedFilesAreReleasedAndOnlyAnUnusedOneIsDeletedAfterAsking) {
  const std::string dll = "C:\\App\\s.dll";
  const struct {
    const char* name;
    win::DWORD count;
    bool uninstalling;
    const char* answer;  // the scripted answer, or null when no question is expected
    bool fileStays;
    const char* valueType;  // "0": the count value is gone
  } cases[] = {
      {"2 -> 1 in uninstall mode", 2, true, nullptr, true, "4"},
      {"2 -> 1 in rollback mode", 2, false, nullptr, true, "4"},
      {"last user, rollback", 1, false, nullptr, false, "0"},
      {"last user, uninstall, Yes", 1, true, "yes", false, "0"},
      {"last user, uninstall, No", 1, true, "no", true, "0"},
  };
  for (const auto& c : cases) {
    File(dll);
    SetValue(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, dll, "", c.count);
    // A transcript for each case, so that the number of boxes checked below is that of this case
    // alone.
    automationtest::TTempTranscript transcript;
    // Cases without a question get an empty script; a box that came up all the same would be
    // answered but counted below.
    automation::StartScript(c.answer ? std::string("answer ") + c.answer + "\n" : "");
    TUndoChanges log;
    log.AddChange(ukRemoveFile, {dll, "", "", ""}, ffShared);
    EXPECT_TRUE(log.Replay(c.uninstalling)) << c.name;
    EXPECT_EQ(Exists(dll), c.fileStays) << c.name;
    // The value is gone after a No as well: the answer decides about the file, not about the
    // count.
    EXPECT_EQ(SharedValue(dll), c.valueType) << c.name;
    const auto boxes = transcript.Events("messagebox");
    ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u) << c.name;
    if (!c.answer) continue;
    EXPECT_EQ(boxes[0]["caption"], "删除共享文件吗？");
    EXPECT_EQ(boxes[0]["text"],
              "系统显示以下共享文件没有被其它任何程序所使用。您愿意卸载程序删除这个文件吗？\r\n\r\n"
              "C:\\App\\s.dll\r\n\r\n如果还有程序仍然使用这个文件而它被删除了，那些程序可能不能正常"
              "运行。如果您不能确定，请选择“否”。把这个文件留在您的系统中不会造成任何伤害。");
    EXPECT_EQ(boxes[0]["buttons"], "yesno");
    EXPECT_EQ(boxes[0]["icon"], "question");
    EXPECT_EQ(boxes[0]["answer"], c.answer);
  }
  // A file that existed before keeps its place on rollback; only its count goes down.
  SetValue(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, dll, "", 1);
  // The count is 1, so this release removes the value, and with ffShared alone the rollback would
  // then delete the file; ffExisted is what keeps it.
  File(dll);
  log_.AddChange(ukRemoveFile, {dll, "", "", ""}, ffShared | ffExisted);
  log_.AddChange(ukReleaseSharedFile, {"C:\\App\\k.dll"}, 0);
  // The count may be set after the record was added, since it is read during the replay: 3 becomes
  // 2, checked below as the bytes 02 00 00 00.
  SetValue(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, "C:\\App\\k.dll", "", 3);
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_TRUE(Exists(dll));
  EXPECT_EQ(SharedValue(dll), "0");
  EXPECT_EQ(Value(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, "C:\\App\\k.dll").second,
            std::string("\x02\0\0\0", 4));
}

// What a rollback takes back of a shared file: the temporary file waiting for the restart
// goes whatever the count says, and the use an existing uncounted file was given goes with
// the installation's own. An uninstall leaves that first use to the file's other user.
TEST_F(ReplayTest, ARollbackTakesBackTheSharedCountItRaisedAndThePendingFile) {
  // Each case starts from a count of 2. A rollback with a counted-existing flag takes off two
  // uses, 2 to 1 to none, and the value goes; without the flag, or in an uninstall, it takes off
  // one and leaves 1.
  const std::string dll = "C:\\App\\s.dll", temp = "C:\\App\\qz-00001.tmp";
  const std::string one("\x01\0\0\0", 4);
  const struct {
    const char* name;
    TUndoKind kind;
    std::uint32_t flags;
    bool pending, uninstalling;
    std::string countAfter;  // the value's data, "" when it is gone
  } cases[] = {
      {"pending, another user", ukRemoveFile, ffShared, true, false, one},
      {"pending, counted as existing", ukRemoveFile, ffShared | ffCountedExisting, true, false, ""},
      {"counted as existing", ukRemoveFile, ffShared | ffCountedExisting, false, false, ""},
      {"counted as existing, uninstall", ukRemoveFile, ffShared | ffCountedExisting, false, true,
       one},
      {"kept at uninstall, counted as existing", ukReleaseSharedFile, rsCountedExisting, false,
       false, ""},
      {"kept at uninstall, counted as existing, uninstall", ukReleaseSharedFile, rsCountedExisting,
       false, true, one},
  };
  for (const auto& c : cases) {
    File(dll, "old");
    if (c.pending) File(temp, "new");
    SetValue(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, dll, "", 2);
    TUndoChanges log;
    // The two kinds carry different strings: a file record has four, a release only the path.
    if (c.kind == ukRemoveFile)
      log.AddChange(ukRemoveFile, {dll, c.pending ? temp : "", "", ""}, c.flags);
    else
      log.AddChange(ukReleaseSharedFile, {dll}, c.flags);
    EXPECT_TRUE(log.Replay(c.uninstalling)) << c.name;
    // The library stays even when a rollback takes the count to nothing without a pending file:
    // ffCountedExisting marks a file that was there before, so ffExisted is not needed to spare
    // it.
    EXPECT_TRUE(Exists(dll)) << c.name;
    EXPECT_FALSE(Exists(temp)) << c.name;
    EXPECT_EQ(Value(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, dll).second, c.countAfter) << c.name;
  }
  // The uninstall cases end with a count of 1, so the question about an unused shared file does
  // not come up.
  EXPECT_TRUE(Boxes().empty());
}

// Deleting a .hlp file also takes the .GID and .FTS files of the same base name, which no record
// mentions.
TEST_F(ReplayTest, HelpFilesTakeTheirSideFilesAlong) {
  for (const char* name : {"C:\\App\\Guide.hlp", "C:\\App\\Guide.GID", "C:\\App\\Guide.FTS",
                           "C:\\App\\Gone.GID", "C:\\App\\Gone.FTS", "C:\\App\\Other.GID"})
    File(name);
  log_.AddChange(ukRemoveFile, {"C:\\App\\Guide.hlp", "", "", ""}, 0);
  // The extension is matched without regard to case, and a help file already missing neither stops
  // its side files from going nor makes the result false.
  log_.AddChange(ukRemoveFile, {"C:\\App\\Gone.Hlp", "", "", ""}, 0);  // the help file is gone
  log_.AddChange(ukRemoveFile, {"C:\\App\\Other.txt", "", "", ""}, 0);
  EXPECT_TRUE(log_.Replay(true));
  for (const char* name : {"C:\\App\\Guide.hlp", "C:\\App\\Guide.GID", "C:\\App\\Guide.FTS",
                           "C:\\App\\Gone.GID", "C:\\App\\Gone.FTS"})
    EXPECT_FALSE(Exists(name)) << name;
  // The record for Other.txt is not a help file, so a .GID of the same base name is left alone.
  EXPECT_TRUE(Exists("C:\\App\\Other.GID"));
}

TEST(ReplayFonts, RegistrationAndResourceAreRemovedOnEachPlatform) {
  EnsureTestApplication();
  for (const char* profile : {"win95", "nt4"}) {
    win::MachineOptions options;
    options.profile = profile;
    TempMachine machine(options);
    const bool nt = std::string(profile) == "nt4";
    const std::string fonts = nt ? "C:\\WINNT\\Fonts" : "C:\\WINDOWS\\FONTS";
    const std::string font = fonts + "\\test.fnt";
    // A header of 0x80 bytes, zero but for the two fields set below, is enough for the font to
    // load. The size field must agree with the length of the file, so change both together.
    std::string fnt(0x80, '\0');
    fnt[1] = 0x02;                     // version 2.0
    fnt[2] = static_cast<char>(0x80);  // dfSize
    machine.WriteHostFile(font, fnt);
    ASSERT_EQ(win::AddFontResourceA(font.c_str()), 1);
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
    // NT takes the registration through the Fonts section of the profile, Windows 95 through the
    // registry key; the checks after the replay look in both places on both platforms.
    if (nt)
      ASSERT_TRUE(win::WriteProfileStringA("Fonts", "Test (Bitmap)", "test.fnt"));
    else
      SetValue(win::HKEY_LOCAL_MACHINE, key, "Test (Bitmap)", "test.fnt");

    TUndoChanges log;
    // The font record uses all four strings: the file, no temporary name, the name the font is
    // registered under and the resource to unload.
    log.AddChange(ukRemoveFile, {font, "", "Test (Bitmap)", font}, ffFont);
    EXPECT_TRUE(log.Replay(false)) << profile;
    EXPECT_FALSE(Exists(font)) << profile;
    EXPECT_TRUE(win::LoadedFonts().empty()) << profile;
    // "none" is the default returned for a missing entry, so reading it back shows that the
    // registration is gone.
    char value[64] = {};
    win::GetProfileStringA("Fonts", "Test (Bitmap)", "none", value, sizeof value);
    EXPECT_STREQ(value, "none") << profile;
    EXPECT_EQ(Value(win::HKEY_LOCAL_MACHINE, key, "Test (Bitmap)").first, win::REG_NONE);
    // The whole log is compared, so a missing broadcast and a second one would both fail here.
    EXPECT_EQ(ReadHost(win::MessageLogPath()),
              "HWND_BROADCAST WM_FONTCHANGE (0x001D) wParam=0x0 lParam=0x0\n")
        << profile;
  }
}

// The trace file stands for the registration: a successful unregister call removes it, a failing
// one leaves it. The call needs the library on disk, so it has to come before the deletion.
TEST_F(ReplayTest, SelfRegisteredLibrariesAreUnregisteredFirst) {
  const std::string dll = "C:\\App\\reg.dll";
  const std::string trace = testsupport::RegServerTracePath(dll);
  for (bool failing : {false, true}) {
    // Installed anew in each round because the replay before deleted it.
    testsupport::InstallRegServerLibrary(dll);
    File(trace, "DllRegisterServer\n");
    testsupport::SetRegServerFailing(dll, failing);
    TUndoChanges log;
    log.AddChange(ukRemoveFile, {dll, "", "", ""}, ffRegServer);
    // A failing unregister call makes the result false but does not keep the file from being
    // deleted.
    EXPECT_EQ(log.Replay(false), !failing);
    EXPECT_EQ(Exists(trace), failing);
    EXPECT_FALSE(Exists(dll));  // deleted either way
    // Switches the failure off again so that it does not stay set for this path after the test.
    testsupport::SetRegServerFailing(dll, false);
  }
  EXPECT_FALSE(CallDllUnregisterServer("C:\\App\\missing.dll"));
  // Just the first bytes of an executable, not a library that can be loaded. The length is given
  // because the last byte is a zero.
  File("C:\\App\\pe.dll", std::string("MZ\x90\0", 4));
  EXPECT_FALSE(CallDllUnregisterServer("C:\\App\\pe.dll"));
  EXPECT_TRUE(Boxes().empty());
}

// For registry records the number after the strings is the root key, not a set of flags.
TEST_F(ReplayTest, RegistryKinds) {
  const win::HKEY cu = win::HKEY_CURRENT_USER;
  SetValue(cu, "Software\\Tree\\Sub", "v", "1");
  SetValue(cu, "Software\\Kept", "one", "1");
  SetValue(cu, "Software\\Empty\\Child", "c", "1");
  SetValue(cu, "Software\\Values", "named", "1");
  SetValue(cu, "Software\\Values", "", "default");
  SetValue(cu, "Software\\Values", "blank", "something");
  // Recorded before its child and therefore replayed after it; by then the key is empty and can
  // go. Software\Kept still holds a value, so the same kind of record leaves it.
  log_.AddChange(ukRemoveRegKeyIfEmpty, {"Software\\Empty"}, cu);  // empty once its child went
  log_.AddChange(ukRemoveRegKey, {"Software\\Empty\\Child"}, cu);
  // This kind removes a key with all below it: Software\Tree still has the subkey Sub.
  log_.AddChange(ukRemoveRegKey, {"Software\\Tree"}, cu);
  log_.AddChange(ukRemoveRegKeyIfEmpty, {"Software\\Kept"}, cu);
  log_.AddChange(ukRemoveRegValue, {"Software\\Values", "named"}, cu);
  // An empty value name means the default value of the key; the key itself stays.
  log_.AddChange(ukRemoveRegValue, {"Software\\Values", ""}, cu);
  log_.AddChange(ukEmptyRegValue, {"Software\\Values", "blank"}, cu);
  // A key or value that is already gone is no error: the result below is still true.
  log_.AddChange(ukRemoveRegKey, {"Software\\Missing"}, cu);
  log_.AddChange(ukRemoveRegValue, {"Software\\Missing", "x"}, cu);
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_FALSE(KeyExists(cu, "Software\\Tree"));
  EXPECT_FALSE(KeyExists(cu, "Software\\Empty"));
  EXPECT_TRUE(KeyExists(cu, "Software\\Kept"));
  EXPECT_EQ(Value(cu, "Software\\Values", "named").first, win::REG_NONE);
  EXPECT_EQ(Value(cu, "Software\\Values", "").first, win::REG_NONE);
  // Emptying keeps the value as a string holding only its closing zero, unlike a removal, which
  // would give REG_NONE.
  EXPECT_EQ(Value(cu, "Software\\Values", "blank"),
            std::make_pair(win::REG_SZ, std::string(1, '\0')));
  EXPECT_TRUE(Boxes().empty());
}

TEST(ReplayRights, AKeyThatCannotBeDeletedMakesTheResultFalseSilently) {
  EnsureTestApplication();
  win::MachineOptions options;
  options.admin = false;
  TempMachine machine(options);
  {
    // The key has to be created with system rights because the user of this machine is no
    // administrator. The block ends before the replay, which therefore runs without them.
    win::RegistrySystemAccess system;
    SetValue(win::HKEY_LOCAL_MACHINE, "Software\\Vendor", "v", "1");
  }
  automationtest::TTempTranscript transcript;
  automation::StartScript("");
  TUndoChanges log;
  log.AddChange(ukRemoveRegKey, {"Software\\Vendor"}, win::HKEY_LOCAL_MACHINE);
  // A key that exists but cannot be deleted counts as a failure, unlike a missing key, and is
  // reported through the result alone.
  EXPECT_FALSE(log.Replay(false));
  EXPECT_TRUE(KeyExists(win::HKEY_LOCAL_MACHINE, "Software\\Vendor"));
  EXPECT_TRUE(transcript.Events("messagebox").empty());
  automation::StopScript();
}

TEST_F(ReplayTest, IniKinds) {
  const std::string ini = "C:\\App\\app.ini";
  File(ini, "[Keys]\r\nold=1\r\nkeep=1\r\n[NotEmpty]\r\na=1\r\n[Empty]\r\n[Whole]\r\nb=1\r\n");
  // The profile functions work on WIN.INI; the two records without a file name refer to this
  // section.
  ASSERT_TRUE(win::WriteProfileStringA("AppSection", "k", "v"));
  log_.AddChange(ukRemoveIniKey, {ini, "Keys", "old"}, 0);
  // This section still has a key, so sfOnlyIfEmpty leaves it in place; Whole below has one too,
  // but without that flag it goes with its contents.
  log_.AddChange(ukRemoveIniSection, {ini, "NotEmpty"}, sfOnlyIfEmpty);
  log_.AddChange(ukRemoveIniSection, {ini, "Empty"}, sfOnlyIfEmpty);
  log_.AddChange(ukRemoveIniSection, {ini, "Whole"}, 0);
  // Added before the record of its only key, so the key goes first and the section is empty when
  // this record is replayed.
  log_.AddChange(ukRemoveIniSection, {"", "AppSection"}, sfOnlyIfEmpty);
  log_.AddChange(ukRemoveIniKey, {"", "AppSection", "k"}, 0);
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_EQ(machine_.ReadHostFile(ini), "[Keys]\r\nkeep=1\r\n[NotEmpty]\r\na=1\r\n");
  EXPECT_TRUE(IniSectionIsEmpty("AppSection", ""));
  char sections[256] = {};
  // Without a section name the call returns the names of all sections, each closed by a zero, with
  // one more zero at the end; the loop steps from name to name until that last one.
  win::GetProfileStringA(nullptr, nullptr, nullptr, sections, sizeof sections);
  for (const char* s = sections; *s; s += std::strlen(s) + 1)
    EXPECT_STRNE(s, "AppSection");
}

// An INI file the installation made: an uninstall deletes it when nothing but blank lines is
// left; a rollback deletes it whatever it holds.
TEST_F(ReplayTest, AnIniFileTheInstallationMadeGoesWhenNothingIsLeftInIt) {
  // Anything but white space keeps the file in an uninstall, even a section without a matching
  // record or a lone comment line.
  const std::string ini = "C:\\App\\made.ini";
  const struct {
    const char* content;  // null: no file
    bool uninstalling, stays;
  } cases[] = {
      {"", true, false},
      {"\r\n \t\r\n", true, false},
      {"[S]\r\nk=v\r\n", true, true},
      {"; the user's note\r\n", true, true},
      {"[S]\r\nk=v\r\n", false, false},
      {nullptr, true, false},
  };
  for (const auto& c : cases) {
    if (c.content) File(ini, c.content);
    TUndoChanges log;
    log.AddChange(ukRemoveIniFileIfEmpty, {ini}, 0);
    // A missing file gives true as well, so the record does no harm when the file was deleted
    // earlier.
    EXPECT_TRUE(log.Replay(c.uninstalling)) << (c.content ? c.content : "no file");
    EXPECT_EQ(Exists(ini), c.stays) << (c.content ? c.content : "no file");
    // Removes what a case left behind, so that no case depends on the one before it.
    win::DeleteFileA(ini);
  }
  // Its keys and sections, recorded after it, go first: then the file is blank.
  File(ini, "[S]\r\nk=v\r\n");
  log_.AddChange(ukRemoveIniFileIfEmpty, {ini}, 0);
  log_.AddChange(ukRemoveIniSection, {ini, "S"}, 0);
  EXPECT_TRUE(log_.Replay(true));
  EXPECT_FALSE(Exists(ini));
  EXPECT_TRUE(Boxes().empty());
}

// Adds two program groups and the records for them. As elsewhere, a group is recorded before its
// items, so the replay reaches the items first.
class ReplayProgman : public ReplayTest {
 protected:
  void SetUp() override {
    // The base class must come first: it prepares the application and C:\App before Program
    // Manager is spoken to.
    ReplayTest::SetUp();
    win::ProgmanConversation conversation;
    ASSERT_EQ(win::ProgmanExecute(conversation,
                                  "[CreateGroup(\"G\")][AddItem(a.exe,\"a\")][AddItem(b.exe,\"b\")]"
                                  "[CreateGroup(\"H\")][AddItem(c.exe,\"c\")]"),
              0u);
    log_.AddChange(ukRemoveProgmanEntry, {"G", ""}, 0);
    log_.AddChange(ukRemoveProgmanEntry, {"G", "a"}, 0);
    log_.AddChange(ukRemoveProgmanEntry, {"G", "b"}, 0);
    // There is no record for item c, so H is not empty when this record is replayed and stays.
    log_.AddChange(ukRemoveProgmanEntry, {"H", ""}, 0);
    log_.AddChange(ukRemoveProgmanEntry, {"Gone", "x"}, 0);  // refused quietly
  }
  // Reads the stored groups rather than asking Program Manager, so it also works while that is not
  // running. Two groups come out as "G: a b;H: c;".
  std::string Groups() {
    win::ProgmanGroups groups;
    win::LoadProgmanGroups(groups);
    std::string out;
    for (const auto& g : groups) {
      out += g.name + ":";
      for (const auto& i : g.items)
        out += " " + i.name;
      out += ";";
    }
    return out;
  }
};

// The replay refuses Gone, keeps H because of c, removes b and a, and then removes G, which is
// empty by then. Neither refusal makes the result false.
TEST_F(ReplayProgman, ItemsGoFirstThenTheGroupOnlyWhenEmpty) {
  EXPECT_TRUE(log_.Replay(false));
  EXPECT_EQ(Groups(), "H: c;");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReplayProgman, WithoutProgramManagerNothingChangesAndNothingShows) {
  // Switched off only now, because SetUp needed Program Manager to create the groups.
  machine_.SetProfileValue("progman", false);
  EXPECT_TRUE(log_.Replay(true));
  EXPECT_EQ(Groups(), "G: a b;H: c;");
  // The records are used up although nothing could be done with them, so a later replay would not
  // try them again.
  EXPECT_EQ(log_.Count(), 0u);
  EXPECT_TRUE(Boxes().empty());
}

// A record of an unknown kind is passed over without touching the path it names and does not count
// as a failure. The kinds tried are the first value past the last known one and one far beyond.
TEST_F(ReplayTest, UnknownKindsAndAnEmptyLogChangeNothing) {
  EXPECT_TRUE(log_.Replay(true));
  File("C:\\App\\a.txt");
  log_.AddChange(static_cast<TUndoKind>(kLastUndoKind + 1), {"C:\\App\\a.txt"}, 0);
  log_.AddChange(static_cast<TUndoKind>(255), {"C:\\App\\a.txt"}, 0);
  EXPECT_TRUE(log_.Replay(true));
  EXPECT_TRUE(Exists("C:\\App\\a.txt"));
  EXPECT_EQ(log_.Count(), 0u);
  EXPECT_TRUE(Boxes().empty());
}

// An empty or relative path would be taken from the current (Windows) directory, an empty
// one as the root of the drive; an empty subkey would be the root key itself.
TEST_F(ReplayTest, RecordsThatWouldReachTooFarAreRefused) {
  // Bait for the record "\*.txt": taken as the root of the drive, it would delete this file.
  File("C:\\root.txt");
  // Bait for the relative path "App", which from the Windows directory would mean this folder and,
  // with the flags below, all it holds.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\WINNT\\App", nullptr));
  File("C:\\WINNT\\App\\inside.txt");
  const std::uint32_t all = pfIsDir | pfDeleteFiles | pfRecurse;
  log_.AddChange(ukRemovePath, {""}, all);
  log_.AddChange(ukRemovePath, {"App"}, all);
  log_.AddChange(ukRemovePath, {"\\*.txt"}, pfDeleteFiles);
  log_.AddChange(ukRemoveRegKey, {""}, win::HKEY_CURRENT_USER);
  log_.AddChange(ukRemoveRegKeyIfEmpty, {""}, win::HKEY_CURRENT_USER);
  // A refused record makes the result false, while an unknown kind does not.
  EXPECT_FALSE(log_.Replay(true));
  EXPECT_TRUE(Exists("C:\\root.txt"));
  EXPECT_TRUE(Exists("C:\\WINNT\\App\\inside.txt"));
  // An empty subkey taken as the root key would have cost this key as well.
  EXPECT_TRUE(KeyExists(win::HKEY_CURRENT_USER, "Software"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReplayTest, ProgramsRunOnlyWhenUninstalling) {
  // The program is a shell script that appends its first argument to ran.txt in the current
  // directory, so the file shows which runs took place, in what order and where.
  File("C:\\App\\unins.exe", "#!/bin/sh\nprintf '%s' \"$1\" >> ran.txt\n");
  for (bool uninstalling : {false, true}) {
    log_.AddChange(ukRunProgram, {"C:\\App\\unins.exe", "first", ""}, 0);
    log_.AddChange(ukRunProgram, {"C:\\App\\unins.exe", "second", "C:\\App"}, 0);
    EXPECT_TRUE(log_.Replay(uninstalling));
  }
  // The rollback round added nothing; the uninstall round ran the newest record first. The record
  // without a directory wrote to the same file, so it too ran in C:\App.
  EXPECT_EQ(machine_.ReadHostFile("C:\\App\\ran.txt"), "secondfirst");
  // With rfNoWait the end of the program is not awaited, but a program that cannot be started
  // still makes the result false.
  log_.AddChange(ukRunProgram, {"C:\\App\\missing.exe", "", ""}, rfNoWait);
  EXPECT_FALSE(log_.Replay(true));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReplayTest, AnErrorInARecordIsShownAndTheReplayGoesOn) {
  win::MachineOptions options;
  options.admin = false;  // the shared-file key under HKLM cannot be opened for writing
  // This machine takes over from the fixture's until the test ends, so C:\App has to be created
  // again on it.
  TempMachine user(options);
  ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
  user.WriteHostFile("C:\\App\\a.txt", "x");
  log_.AddChange(ukRemoveFile, {"C:\\App\\a.txt", "", "", ""}, 0);
  // The newer record, so it fails first; that a.txt is gone afterwards shows that the replay went
  // on to the older one.
  log_.AddChange(ukReleaseSharedFile, {"C:\\App\\s.dll"}, 0);
  EXPECT_FALSE(log_.Replay(true));
  EXPECT_FALSE(Exists("C:\\App\\a.txt"));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "卸载");
  EXPECT_EQ(boxes[0]["icon"], "stop");
  EXPECT_EQ(boxes[0]["buttons"], "ok");
  EXPECT_EQ(boxes[0]["text"],
            std::string("打开注册表键 HKEY_LOCAL_MACHINE\\") + kSharedDllsKey + " 出错.");
}

// The list holds directories already removed. If one below the directory is still shown, its
// removal may not have finished, so the call waits and tries again instead of giving up at once.
TEST_F(ReplayTest, RemovingADirectoryWaitsForARemovedChildThatIsStillShown) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\App\\sub", nullptr));
  TSimpleStringList removed;
  removed.Add("C:\\App\\sub");  // removed, the list says, but still there
  removed.Add("C:\\Apple");     // not below C:\App
  // The child never goes, so the call gives up after 20 waits of 250 ms, five seconds in real use,
  // and returns false.
  EXPECT_FALSE(RemoveDirPatiently("C:\\App", &removed));
  EXPECT_EQ(sleeps, 20);
  sleeps = 0;
  ASSERT_TRUE(win::RemoveDirectoryA("C:\\App\\sub"));
  EXPECT_TRUE(RemoveDirPatiently("C:\\App", &removed));
  EXPECT_EQ(sleeps, 0);
  // Success adds the directory to the list, where a later removal of its parent can find it; the
  // failed call above added nothing, so the two entries given have become three.
  ASSERT_EQ(removed.Count(), 3u);
  EXPECT_EQ(removed[2], "C:\\App");
}

}  // namespace
