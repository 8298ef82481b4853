/*
 * Makes simulated machines and checks what programs find on them: the folders, registry values and
 * WIN.INI of each profile, the effect of options, the machine chosen from the environment, and the
 * text of the snapshot. The win calls take no machine argument and act on the one that the live
 * TempMachine has set up, so it must exist before they are used. Snapshots are plain strings,
 * which lets two states be compared directly or searched for one line.
 */
#include "platform/machine/machine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/advapi32/registry.h"
#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/winsim/machine_create.h"
#include "platform/winsim/machine_open.h"
#include "platform/winsim/snapshot.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempFolder;
using testsupport::TempMachine;
using win::Utf8ToAnsi;

// The failure value has all bits set, the directory bit among them, so it must be ruled out before
// that bit is tested; otherwise a missing path would count as a folder.
bool IsFolder(const std::string& winPath) {
  win::DWORD a = win::GetFileAttributesA(Utf8ToAnsi(winPath));
  return a != win::INVALID_FILE_ATTRIBUTES && (a & win::FILE_ATTRIBUTE_DIRECTORY);
}

// The two markers tell a missing key from a missing value, and the profile table expects both. A
// value that does not fit the 512 bytes also reads as "<no value>".
std::string RegString(win::HKEY root, const std::string& key, const std::string& name) {
  win::HKEY k = 0;
  if (win::RegOpenKeyExA(root, key, 0, win::KEY_READ, &k) != win::ERROR_SUCCESS) return "<no key>";
  char data[512];
  win::DWORD size = sizeof data, type = 0;
  win::LONG rc =
      win::RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<win::BYTE*>(data), &size);
  win::RegCloseKey(k);
  // The size counts the closing NUL, which is cut off here: "C:\TEMP" would come back with size 8
  // and give 7 characters.
  return rc == win::ERROR_SUCCESS ? win::AnsiToUtf8(std::string(data, size - 1)) : "<no value>";
}

TEST(MachineLayout, EachProfileLaysOutItsFolders) {
  // One row for each profile. Folders in the absent list belong to other Windows versions, so a
  // layout that mixes versions fails. The last three columns hold registry values, or the marker
  // RegString gives when the key or value is not there.
  struct {
    const char* profile;
    std::vector<const char*> folders;
    std::vector<const char*> absent;
    const char* programFiles;  // registry value, "<no value>" where the version has none
    const char* desktop;       // HKCU ...\Shell Folders
    const char* commonPrograms;
  } cases[] = {
      {"win95",
       {"C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\桌面", "C:\\WINDOWS\\「开始」菜单\\程序\\启动",
        "C:\\WINDOWS\\SendTo", "C:\\WINDOWS\\FONTS", "C:\\WINDOWS\\TEMP",
        "C:\\Program Files\\Common Files"},
       {"C:\\WINNT"},
       "C:\\Program Files",
       "C:\\WINDOWS\\桌面",
       "<no key>"},
      {"nt351",
       {"C:\\WINNT35\\system32", "C:\\TEMP"},
       {"C:\\Program Files"},
       "<no value>",
       "<no key>",
       "<no key>"},
      {"nt4",
       {"C:\\WINNT\\system32", "C:\\WINNT\\Fonts", "C:\\WINNT\\Profiles\\Administrator\\桌面",
        "C:\\WINNT\\Profiles\\Administrator\\「开始」菜单\\程序\\启动",
        "C:\\WINNT\\Profiles\\All Users\\「开始」菜单\\程序", "C:\\TEMP"},
       {"C:\\Documents and Settings"},
       "C:\\Program Files",
       "C:\\WINNT\\Profiles\\Administrator\\桌面",
       "C:\\WINNT\\Profiles\\All Users\\「开始」菜单\\程序"},
      {"win2000",
       {"C:\\Documents and Settings\\Administrator\\桌面",
        "C:\\Documents and Settings\\All Users\\「开始」菜单\\程序\\启动",
        "C:\\Documents and Settings\\Administrator\\Local Settings\\Temp"},
       {"C:\\WINNT\\Profiles"},
       "C:\\Program Files",
       "C:\\Documents and Settings\\Administrator\\桌面",
       "C:\\Documents and Settings\\All Users\\「开始」菜单\\程序"},
  };
  const std::string cv = "Software\\Microsoft\\Windows\\CurrentVersion";
  for (const auto& c : cases) {
    win::MachineOptions options;
    options.profile = c.profile;
    // Lives for one round of the loop, so the next profile starts on a machine of its own.
    TempMachine machine(options);
    for (const char* f : c.folders)
      EXPECT_TRUE(IsFolder(f)) << c.profile << " " << f;
    for (const char* f : c.absent)
      EXPECT_FALSE(IsFolder(f)) << c.profile << " " << f;
    EXPECT_EQ(RegString(win::HKEY_LOCAL_MACHINE, cv, "ProgramFilesDir"), c.programFiles)
        << c.profile;
    EXPECT_EQ(RegString(win::HKEY_CURRENT_USER, cv + "\\Explorer\\Shell Folders", "Desktop"),
              c.desktop)
        << c.profile;
    EXPECT_EQ(
        RegString(win::HKEY_LOCAL_MACHINE, cv + "\\Explorer\\Shell Folders", "Common Programs"),
        c.commonPrograms)
        << c.profile;
    // WIN.INI is in the Windows folder, with CR LF line ends.
    char windows[win::MAX_PATH];
    // The folder is asked for because its name depends on the profile: WINDOWS, WINNT35 or WINNT.
    win::GetWindowsDirectoryA(windows, sizeof windows);
    std::string ini = machine.ReadHostFile(std::string(windows) + "\\win.ini");
    // Section lines end in "]". The first check finds one followed by CR LF; the second finds none
    // followed by a bare LF, and it cannot match the good ones because the CR stands between.
    EXPECT_NE(ini.find("]\r\n"), std::string::npos) << c.profile;
    EXPECT_EQ(ini.find("]\n"), std::string::npos) << c.profile;
  }
}

TEST(MachineLayout, OptionsForUserAdminAndEnglishNames) {
  win::MachineOptions options;
  // The profile stays at its default, which keeps users below C:\WINNT\Profiles. Without admin
  // rights the user is "User", and the English option replaces the Chinese folder names.
  options.admin = false;
  options.english = true;
  TempMachine machine(options);
  EXPECT_FALSE(machine.Machine().IsAdmin());
  EXPECT_EQ(machine.Machine().UserName(), "User");
  EXPECT_TRUE(IsFolder("C:\\WINNT\\Profiles\\User\\Start Menu\\Programs\\Startup"));
  char value[64];
  // The call returns 0 when the variable does not exist, and value would then be uninitialised for
  // the comparison below.
  ASSERT_GT(win::GetEnvironmentVariableA("USERPROFILE", value, sizeof value), 0u);
  EXPECT_STREQ(value, "C:\\WINNT\\Profiles\\User");
}

TEST(MachineLayout, BadOptionsAreRefused) {
  TempFolder dir;
  win::MachineOptions options;
  options.profile = "win31";
  EXPECT_THROW(win::CreateMachine(dir.Path() + "/m", options), std::runtime_error);
  EXPECT_THROW(win::ParseDriveOption("D:floppy:/tmp"), std::runtime_error);
  EXPECT_THROW(win::ParseDriveOption("1:cdrom:/tmp"), std::runtime_error);
  EXPECT_THROW(win::ParseDriveOption("N:network:/tmp"), std::runtime_error);
  EXPECT_THROW(win::ParseDriveOption("D:cdrom:/tmp:A LABEL TOO LONG"), std::runtime_error);
  // The parts are letter, kind, host path and label, split at the colons; the letter is turned
  // into upper case.
  win::Drive d = win::ParseDriveOption("d:cdrom:/media/cd:DISK1");
  EXPECT_EQ(d.letter, 'D');
  EXPECT_EQ(d.host, "/media/cd");
  EXPECT_EQ(d.label, "DISK1");
  // A machine is never made over another one.
  TempMachine machine;
  EXPECT_THROW(win::CreateMachine(machine.Dir(), win::MachineOptions()), std::runtime_error);
  // This folder exists, but the refused creation above left no machine in it to open.
  EXPECT_THROW(win::Machine::Open(dir.Path()), std::runtime_error);
}

TEST(MachineOpen, EnvironmentOrDefaultMachine) {
  TempFolder home;
  // The environment belongs to the whole test process, so both variables are saved here and put
  // back at the end. An empty string stands for "was not set" and leads to unsetenv.
  std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string savedMachine = getenv("WINSIM_MACHINE") ? getenv("WINSIM_MACHINE") : "";
  ::setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  ::unsetenv("WINSIM_MACHINE");
  // With no machine named, the default one is created below XDG_DATA_HOME. Pointing that at a
  // temporary folder keeps the user's own data out of the test.
  auto first = win::OpenProcessMachine();
  EXPECT_EQ(first->Root(), home.Path() + "/anzhuang/machine");
  EXPECT_EQ(first->Profile().value("profile", ""), win::kDefaultProfile);
  EXPECT_TRUE(first->IsAdmin());
  auto again = win::OpenProcessMachine();  // opened, not made again
  EXPECT_EQ(again->Root(), first->Root());
  ::setenv("WINSIM_MACHINE", (home.Path() + "/none").c_str(), 1);
  // A machine named in WINSIM_MACHINE must already exist; unlike the default one, it is not
  // created on demand.
  EXPECT_THROW(win::OpenProcessMachine(), std::runtime_error);
  ::setenv("WINSIM_MACHINE", first->Root().c_str(), 1);
  EXPECT_EQ(win::OpenProcessMachine()->Root(), first->Root());
  if (savedXdg.empty())
    ::unsetenv("XDG_DATA_HOME");
  else
    ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (savedMachine.empty())
    ::unsetenv("WINSIM_MACHINE");
  else
    ::setenv("WINSIM_MACHINE", savedMachine.c_str(), 1);
}

TEST(Snapshot, EqualStatesGiveEqualTexts) {
  // Declared outside the blocks, so the texts outlive their machines: the first machine is gone
  // before the second is made.
  std::string first, second, changed, restored;
  {
    TempMachine a;
    first = win::MachineSnapshot();
  }
  {
    TempMachine b;
    second = win::MachineSnapshot();
    EXPECT_NE(second.find("C:\\WINNT\\WIN.INI ----A"), std::string::npos);
    EXPECT_NE(second.find("\"ProgramFilesDir\" = sz \"C:\\\\Program Files\""), std::string::npos);
    // Created read-only, which has to appear as the R in the attributes of the changed snapshot.
    win::HANDLE h = win::CreateFileA("C:\\new.txt", win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW,
                                     win::FILE_ATTRIBUTE_READONLY, 0);
    win::CloseHandle(h);
    // Written on one line with B before A. The snapshot is expected to show it indented with A
    // first, so neither the layout nor the key order of the stored file affects a comparison.
    std::ofstream(b.Machine().StateDir() + "/progman.json") << R"({"groups":{"B":[],"A":[]}})";
    std::ofstream(b.Machine().StateDir() + "/shell.log") << "event\n";
    changed = win::MachineSnapshot();
    // Windows refuses to delete a read-only file, so the attribute has to go first.
    ASSERT_TRUE(win::SetFileAttributesA("C:\\new.txt", win::FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(win::DeleteFileA("C:\\new.txt"));
    std::remove((b.Machine().StateDir() + "/progman.json").c_str());
    // The file and progman.json are gone again, but shell.log is still there, so equality with the
    // first text also shows that logs are left out.
    restored = win::MachineSnapshot();
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(changed.find("C:\\new.txt -R--A 0 "), std::string::npos) << changed;
  EXPECT_NE(changed.find("state/progman.json:\n{\n  \"groups\": {\n    \"A\""), std::string::npos);
  EXPECT_EQ(changed.find("shell.log"), std::string::npos);  // logs are not state
  EXPECT_EQ(restored, first);
}

TEST(Snapshot, ValuesShowTheirTypeAsWindowsNamesIt) {
  struct Case {
    win::DWORD type;
    std::vector<win::BYTE> data;
    const char* shown;
  };
  // Strings are stored with a NUL that the snapshot does not show, and a DWORD is stored low byte
  // first: 1, 0, 0, 0 reads as 0x00000001.
  const Case cases[] = {
      {win::REG_SZ, {'a', 0}, "= sz \"a\""},
      {win::REG_EXPAND_SZ, {'%', 'X', '%', 0}, "= expand_sz \"%X%\""},
      {win::REG_DWORD, {1, 0, 0, 0}, "= dword 0x00000001"},
      {win::REG_BINARY, {0x01, 0xff}, "= binary hex:01,ff"},
      {11, {1, 2}, "= type11 hex:01,02"},  // a type without a name here keeps its number
  };
  TempMachine machine;
  win::HKEY key = 0;
  ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Types", 0, nullptr, 0,
                                 win::KEY_SET_VALUE, nullptr, &key, nullptr),
            win::ERROR_SUCCESS);
  // The type number is part of the value name, as in "v11", so the cases do not overwrite each
  // other under the one key.
  for (const Case& c : cases)
    ASSERT_EQ(win::RegSetValueExA(key, "v" + std::to_string(c.type), 0, c.type, c.data.data(),
                                  static_cast<win::DWORD>(c.data.size())),
              win::ERROR_SUCCESS);
  win::RegCloseKey(key);
  const std::string snapshot = win::MachineSnapshot();
  // The name is searched together with its text, so a value shown under the wrong name fails. The
  // message prints 300 characters of the snapshot from the key onwards.
  for (const Case& c : cases)
    EXPECT_NE(snapshot.find("\"v" + std::to_string(c.type) + "\" " + c.shown), std::string::npos)
        << c.shown << "\n"
        << snapshot.substr(snapshot.find("Types"), 300);
}

}  // namespace
