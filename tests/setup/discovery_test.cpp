// Directory discovery on each Windows profile, value by value, and the temporary directory.
#include "setup/discovery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/exception.h"
#include "common/platformfunc.h"
#include "platform/base/codepage.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/sysinfo.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempMachine;

// The state keeps its strings in code page 936, so expected names written in UTF-8 are converted
// first. Plain ASCII is the same in both, which is why some tests compare literals directly.
std::string A(const char* utf8) {
  return win::Utf8ToAnsi(utf8);
}

// The expected directories in UTF-8. The two rows of six follow the index order of
// UserShellFolders and CommonShellFolders.
struct Expected {
  const char* win;
  const char* sys;
  const char* sd;
  const char* pf;
  const char* cf;
  const char* user[6];
  const char* common[6];
  const char* fonts;
};

// Compares every directory with the expected one, then looks at the temporary directory on the
// machine. That name differs from run to run, so only its beginning and ending are checked.
void Check(const TSetupState& s, const Expected& e) {
  EXPECT_EQ(s.WinDir, A(e.win));
  EXPECT_EQ(s.SystemDir, A(e.sys));
  EXPECT_EQ(s.SysDrive, A(e.sd));
  EXPECT_EQ(s.ProgramFilesPath, A(e.pf));
  EXPECT_EQ(s.CommonFilesPath, A(e.cf));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.UserShellFolders[i], A(e.user[i])) << "user folder " << i;
    EXPECT_EQ(s.CommonShellFolders[i], A(e.common[i])) << "common folder " << i;
  }
  EXPECT_EQ(s.FontsDir, A(e.fonts));
  // The temporary directory: a new qz- directory in the temporary folder.
  ASSERT_FALSE(s.TempDir.empty());
  EXPECT_NE(s.TempDir.find("\\qz-"), std::string::npos) << s.TempDir;
  EXPECT_EQ(s.TempDir.substr(s.TempDir.size() - 4), ".tmp");
  const win::DWORD attributes = win::GetFileAttributesA(s.TempDir);
  // INVALID_FILE_ATTRIBUTES has all its bits set, so without this check a missing directory would
  // pass the bit test that follows.
  ASSERT_NE(attributes, win::INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

// A machine of the profile, opened with or without administrative rights.
win::MachineOptions Options(const char* profile, bool admin = true) {
  win::MachineOptions options;
  options.profile = profile;
  options.admin = admin;
  return options;
}

// Runs the discovery as setup would start it: the shell flag first, then the rights, then the
// directories. The tests open their TempMachine before calling this, and the flag is set afresh
// each time because they use different Windows profiles.
TSetupState Discover(bool admin) {
  InitNewShellFlag();
  TSetupState state;
  state.AdminRights = admin;
  DiscoverDirectories(state);
  return state;
}

TEST(DiscoverDirectories, Windows95) {
  TempMachine machine(Options("win95"));
  const TSetupState s = Discover(true);
  const Expected e = {
      "C:\\WINDOWS",
      "C:\\WINDOWS\\SYSTEM",
      "C:",
      "C:\\Program Files",
      "C:\\Program Files\\Common Files",
      {"C:\\WINDOWS\\桌面", "C:\\WINDOWS\\「开始」菜单", "C:\\WINDOWS\\「开始」菜单\\程序",
       "C:\\WINDOWS\\「开始」菜单\\程序\\启动", "C:\\WINDOWS\\SendTo", "C:\\WINDOWS\\FONTS"},
      // No common folders on Windows 95: the user's are taken.
      {"C:\\WINDOWS\\桌面", "C:\\WINDOWS\\「开始」菜单", "C:\\WINDOWS\\「开始」菜单\\程序",
       "C:\\WINDOWS\\「开始」菜单\\程序\\启动", "C:\\WINDOWS\\SendTo", "C:\\WINDOWS\\FONTS"},
      "C:\\WINDOWS\\FONTS"};
  Check(s, e);
}

// Both folder rows stay empty, and without a fonts folder FontsDir falls back to the system
// directory.
TEST(DiscoverDirectories, WindowsNT351HasNoShellFolders) {
  TempMachine machine(Options("nt351"));
  const TSetupState s = Discover(true);
  const Expected e = {"C:\\WINNT35",
                      "C:\\WINNT35\\system32",
                      "C:",
                      "C:\\Program Files",
                      "C:\\Program Files\\Common Files",
                      {"", "", "", "", "", ""},
                      {"", "", "", "", "", ""},
                      "C:\\WINNT35\\system32"};
  Check(s, e);
}

// Even with administrative rights, SendTo and Fonts have no common folder of their own, so the
// common row repeats the user's for these two. Without the rights the whole common row is the
// user's.
TEST(DiscoverDirectories, WindowsNT4WithAndWithoutAdministrativeRights) {
  const Expected admin = {
      "C:\\WINNT",
      "C:\\WINNT\\system32",
      "C:",
      "C:\\Program Files",
      "C:\\Program Files\\Common Files",
      {"C:\\WINNT\\Profiles\\Administrator\\桌面",
       "C:\\WINNT\\Profiles\\Administrator\\「开始」菜单",
       "C:\\WINNT\\Profiles\\Administrator\\「开始」菜单\\程序",
       "C:\\WINNT\\Profiles\\Administrator\\「开始」菜单\\程序\\启动",
       "C:\\WINNT\\Profiles\\Administrator\\SendTo", "C:\\WINNT\\Fonts"},
      {"C:\\WINNT\\Profiles\\All Users\\桌面", "C:\\WINNT\\Profiles\\All Users\\「开始」菜单",
       "C:\\WINNT\\Profiles\\All Users\\「开始」菜单\\程序",
       "C:\\WINNT\\Profiles\\All Users\\「开始」菜单\\程序\\启动",
       "C:\\WINNT\\Profiles\\Administrator\\SendTo", "C:\\WINNT\\Fonts"},
      "C:\\WINNT\\Fonts"};
  {
    // Each machine has a block of its own, so the first is closed before the second is opened.
    TempMachine machine(Options("nt4", true));
    Check(Discover(true), admin);
  }
  {
    TempMachine machine(Options("nt4", false));
    // Only the folder rows differ from the administrator's; the other directories are kept from
    // the copy.
    Expected user = admin;
    const char* folders[6] = {"C:\\WINNT\\Profiles\\User\\桌面",
                              "C:\\WINNT\\Profiles\\User\\「开始」菜单",
                              "C:\\WINNT\\Profiles\\User\\「开始」菜单\\程序",
                              "C:\\WINNT\\Profiles\\User\\「开始」菜单\\程序\\启动",
                              "C:\\WINNT\\Profiles\\User\\SendTo",
                              "C:\\WINNT\\Fonts"};
    for (int i = 0; i < 6; ++i)
      user.user[i] = user.common[i] = folders[i];
    Check(Discover(false), user);
  }
}

TEST(DiscoverDirectories, UncWindowsDirectoryGivesTheShareAsSystemDrive) {
  testsupport::TempFolder share;
  // The directories have to exist on the host, because the share \\\\SRV\\WIN is mapped to this
  // folder.
  std::filesystem::create_directories(share.Path() + "/WINNT/system32");
  win::MachineOptions options = Options("nt4");
  options.shares.push_back({"\\\\SRV\\WIN", share.Path()});
  TempMachine machine(options);
  machine.EditProfile([](nlohmann::json& json) {
    json["windows"] = "\\\\SRV\\WIN\\WINNT";
    json["system"] = "\\\\SRV\\WIN\\WINNT\\system32";
  });
  // With SystemDrive unset, the drive must come from the Windows path: \\\\SRV\\WIN\\WINNT gives
  // \\\\SRV\\WIN, server and share together.
  ASSERT_TRUE(win::SetEnvironmentVariableA("SystemDrive", nullptr));
  const TSetupState s = Discover(true);
  EXPECT_EQ(s.WinDir, "\\\\SRV\\WIN\\WINNT");
  EXPECT_EQ(s.SystemDir, "\\\\SRV\\WIN\\WINNT\\system32");  // inside the Windows directory
  EXPECT_EQ(s.SysDrive, "\\\\SRV\\WIN");
}

// The system directory is put on a CD, which can't be written to, so the discovery has to pass it
// over and take the Windows directory instead.
TEST(DiscoverDirectories, UnwritableSystemDirectoryFallsBackToTheWindowsDirectory) {
  testsupport::TempFolder cd;
  std::filesystem::create_directories(cd.Path() + "/SYSTEM");
  win::MachineOptions options = Options("win95");
  win::Drive drive;
  drive.letter = 'E';
  drive.type = win::DRIVE_CDROM;
  drive.host = cd.Path();
  options.drives.push_back(drive);
  TempMachine machine(options);
  machine.EditProfile([](nlohmann::json& json) { json["system"] = "E:\\SYSTEM"; });
  const TSetupState s = Discover(true);
  EXPECT_EQ(s.SystemDir, "C:\\WINDOWS");
  EXPECT_EQ(s.FontsDir, A("C:\\WINDOWS\\FONTS"));
  // Nothing was left behind in the system directory by the test.
  EXPECT_TRUE(std::filesystem::is_empty(cd.Path() + "/SYSTEM"));
}

TEST(DiscoverDirectories, WritableSystemDirectoryElsewhereIsKeptAndLeftClean) {
  win::MachineOptions options = Options("win95");
  TempMachine machine(options);
  // The directory is made before the profile names it, so it exists and can be written to when the
  // discovery tries it.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\SYS", nullptr));
  machine.EditProfile([](nlohmann::json& json) { json["system"] = "C:\\SYS"; });
  const TSetupState s = Discover(true);
  EXPECT_EQ(s.SystemDir, "C:\\SYS");
  // Whatever the discovery does to find out that the directory is writable, it must leave no file
  // in it.
  EXPECT_TRUE(std::filesystem::is_empty(machine.Host("C:\\SYS")));
}

TEST(DiscoverDirectories, TotalSizeWrapsIn32Bits) {
  TempMachine machine(Options("nt4"));
  TSetupState state;
  // The sum is 0x7FFFFFFF + 2 + 5 = 0x80000006, which as a signed 32-bit number is -2147483642.
  // The total has to wrap to that and not stop at the largest value.
  for (std::int32_t size : {0x7FFFFFFF, 2, 5}) {
    auto file = std::make_unique<TFileItem>();
    file->UncompressedSize = size;
    state.FileEntries.push_back(std::move(file));
  }
  DiscoverDirectories(state);
  EXPECT_EQ(state.TotalSize, static_cast<std::int32_t>(0x80000006u));
}

TEST(DiscoverDirectories, TemporaryDirectoryThatCannotBeMadeRaises) {
  TempMachine machine(Options("win95"));
  // TMP and TEMP name no directory, so the Windows directory is the temporary folder; make it
  // read-only by putting it on a CD.
  testsupport::TempFolder cd;
  std::filesystem::create_directories(cd.Path() + "/WIN");
  machine.EditProfile([&](nlohmann::json& json) {
    json["windows"] = "E:\\WIN";
    json["system"] = "E:\\WIN\\SYSTEM";
    json["drives"].push_back({{"letter", "E"}, {"type", "cdrom"}, {"host", cd.Path()}});
  });
  // Both variables must be gone, or the temporary directory would be made where they point and no
  // error would come.
  ASSERT_TRUE(win::SetEnvironmentVariableA("TMP", nullptr));
  ASSERT_TRUE(win::SetEnvironmentVariableA("TEMP", nullptr));
  TSetupState state;
  try {
    DiscoverDirectories(state);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The rest of the directory's name varies, so the message is compared only up to "qz-", in
    // code page 936 like the message itself.
    EXPECT_EQ(e.Message().rfind(A("安装程序无法建立目录“E:\\WIN\\qz-"), 0), 0u) << e.Message();
  }
  // The state must not name a directory that was never made.
  EXPECT_TRUE(state.TempDir.empty());
  EXPECT_TRUE(std::filesystem::is_empty(cd.Path() + "/WIN"));
}

// A share counts as a drive only with both a server and a share name, so "\\\\S" and a path with
// an empty server name give nothing. The result has no trailing backslash, and a letter keeps its
// case.
TEST(PathDrivePart, DriveLettersAndShares) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\WINDOWS", "C:"},    {"d:", "d:"},  {"\\\\S\\H\\W", "\\\\S\\H"},
      {"\\\\S\\H", "\\\\S\\H"}, {"\\\\S", ""}, {"\\\\\\x", ""},
      {"WINDOWS", ""},          {"", ""},
  };
  for (const auto& [path, drive] : cases)
    EXPECT_EQ(PathDrivePart(path), drive) << path;
}

}  // namespace
