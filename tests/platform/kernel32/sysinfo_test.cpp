/*
 * Checks the system information calls (versions, folders, environment, command line, drives,
 * service manager, times, error texts) against emulated machines built from a profile and options.
 * The calls take no machine argument, so a TempMachine, or the fixture's machine_, must exist
 * before they are made. Tests that need a special profile, drive or user build their own machine;
 * the others share the fixture's. An error code is read right after the call that set it, before
 * another call can replace it.
 */
#include "platform/kernel32/sysinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/advapi32/services.h"
#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/filetime.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/volumes.h"
#include "platform/machine/machine.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;
using testsupport::TempFolder;
using testsupport::TempMachine;

std::string Env(const std::string& name) {
  char buffer[512];
  win::DWORD n = win::GetEnvironmentVariableA(name, buffer, sizeof buffer);
  return n == 0 ? "<none>" : std::string(buffer, n);
}

TEST(SysInfo, VersionsOfTheProfiles) {
  struct {
    const char* profile;
    // The low byte is the major version, the next one the minor, and the high word the build:
    // 0x08930005 is 5.0 with build 0x0893 = 2195. The Windows 9x rows also have the top bit set,
    // so 0x83B6 holds build 0x3B6 = 950.
    win::DWORD version;
    win::DWORD platform;
    // On NT this is the plain build number. The 9x rows repeat the version in the high word:
    // 0x040A07CE is 4.10 with build 0x07CE = 1998.
    win::DWORD build;
    const char* windows;
    const char* system;
  } cases[] = {
      {"win95", 0x83B60004, win::VER_PLATFORM_WIN32_WINDOWS, 0x040003B6, "C:\\WINDOWS",
       "C:\\WINDOWS\\SYSTEM"},
      {"win98", 0x87CE0A04, win::VER_PLATFORM_WIN32_WINDOWS, 0x040A07CE, "C:\\WINDOWS",
       "C:\\WINDOWS\\SYSTEM"},
      {"nt351", 0x04213303, win::VER_PLATFORM_WIN32_NT, 1057, "C:\\WINNT35",
       "C:\\WINNT35\\system32"},
      {"nt4", 0x05650004, win::VER_PLATFORM_WIN32_NT, 1381, "C:\\WINNT", "C:\\WINNT\\system32"},
      {"win2000", 0x08930005, win::VER_PLATFORM_WIN32_NT, 2195, "C:\\WINNT", "C:\\WINNT\\system32"},
  };
  for (const auto& c : cases) {
    win::MachineOptions options;
    options.profile = c.profile;
    // Lives for one row only, so the next profile starts after this machine is gone.
    TempMachine machine(options);
    EXPECT_EQ(win::GetVersion(), c.version) << c.profile;
    win::OSVERSIONINFOA info;
    ASSERT_TRUE(win::GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, c.platform) << c.profile;
    EXPECT_EQ(info.dwBuildNumber, c.build) << c.profile;
    char buffer[win::MAX_PATH];
    EXPECT_EQ(win::GetWindowsDirectoryA(buffer, sizeof buffer), std::string(c.windows).size());
    EXPECT_STREQ(buffer, c.windows);
    EXPECT_EQ(win::GetSystemDirectoryA(buffer, sizeof buffer), std::string(c.system).size());
    EXPECT_STREQ(buffer, c.system);
    // When the buffer is too small the result is the size needed, with the NUL: for
    // "C:\WINNT\system32" it is 18, where the successful call above gives 17.
    EXPECT_EQ(win::GetSystemDirectoryA(buffer, 3), std::string(c.system).size() + 1);
  }
  win::OSVERSIONINFOA wrong;
  // A size that fits no known form of the structure must be refused; the rows above pass it as
  // constructed.
  wrong.dwOSVersionInfoSize = 20;
  TempMachine machine;
  EXPECT_FALSE(win::GetVersionExA(&wrong));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(MachineTest, EnvironmentVariables) {
  EXPECT_EQ(Env("SystemDrive"), "C:");
  EXPECT_EQ(Env("temp"), "C:\\TEMP");  // names without regard to case
  EXPECT_EQ(Env("NOSUCH"), "<none>");
  EXPECT_EQ(win::GetLastError(), win::ERROR_ENVVAR_NOT_FOUND);
  char small[2];
  EXPECT_EQ(win::GetEnvironmentVariableA("TEMP", small, sizeof small), 8u);  // size with NUL
  ASSERT_TRUE(win::SetEnvironmentVariableA("MyVar", "value"));
  EXPECT_EQ(Env("MYVAR"), "value");
  // A null value removes the variable, and the name is matched without regard to case here too.
  ASSERT_TRUE(win::SetEnvironmentVariableA("myvar", nullptr));
  EXPECT_EQ(Env("MyVar"), "<none>");
  char out[256];
  // An unknown name keeps its percent signs and a lone "%" stays as it is. The result counts the
  // NUL: 24 characters give 25.
  EXPECT_EQ(win::ExpandEnvironmentStringsA("%SystemRoot%\\x %NOSUCH% 100%", out, sizeof out),
            std::string("C:\\WINNT\\x %NOSUCH% 100%").size() + 1);
  EXPECT_STREQ(out, "C:\\WINNT\\x %NOSUCH% 100%");
  // "C:\WINNT" has 8 characters, so 9 is the size needed although only 3 bytes were offered.
  EXPECT_EQ(win::ExpandEnvironmentStringsA("%windir%", out, 3), 9u);
}

TEST_F(MachineTest, CommandLineAndModuleFile) {
  TempFolder dist;
  std::string exe = dist.Path() + "/SETUP.EXE";
  // The temporary stream is closed at the end of the statement, so the file is there before
  // InitProcess looks at the arguments.
  std::ofstream(exe) << "x";
  std::string slFile = dist.Path() + "/my setup.bin";
  std::ofstream(slFile) << "x";
  // Written straight into the host folder behind C:, so this argument must come out as a C: path,
  // while files in the program's own folder get D:.
  std::string onC = machine_.Dir() + "/drives/c/TEMP/tool.exe";
  std::ofstream(onC) << "x";
  const char* argv[] = {exe.c_str(),
                        "/SL",
                        slFile.c_str(),
                        "12",
                        "/DIR=C:\\Program Files\\X",
                        "\xE5\xAE\x89\xE8\xA3\x85",
                        onC.c_str()};
  // The count is kept by hand and must match argv, which has no null at its end. Host paths become
  // drive paths, arguments with a space are quoted, and UTF-8 text is turned into the ANSI code
  // page.
  win::InitProcess(7, argv);
  char buffer[win::MAX_PATH];
  EXPECT_EQ(win::GetModuleFileNameA(0, buffer, sizeof buffer), 12u);
  EXPECT_STREQ(buffer, "D:\\SETUP.EXE");
  EXPECT_EQ(std::string(win::GetCommandLineA()),
            "D:\\SETUP.EXE /SL \"D:\\my setup.bin\" 12 \"/DIR=C:\\Program Files\\X\" " +
                win::Utf8ToAnsi("安装") + " C:\\TEMP\\tool.exe");
  // A short buffer gives back its own size, not the size needed as the folder calls do: 4 bytes
  // hold "D:\" and the NUL.
  EXPECT_EQ(win::GetModuleFileNameA(0, buffer, 4), 4u);  // cut short
  EXPECT_STREQ(buffer, "D:\\");
  EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(win::GetModuleFileNameA(0x1234, buffer, sizeof buffer), 0u);
  EXPECT_EQ(win::GetDriveTypeA("D:\\"), win::DRIVE_CDROM);
}

// A file named relative to a host current folder that no drive reaches is taken from that
// folder, as Windows takes it from the current directory; numbers and switches stay as they
// are even when a file of that name is there. (The program's folder is D:, the current
// folder another one.)
TEST_F(MachineTest, RelativeFileArgumentsComeFromTheHostCurrentFolder) {
  TempFolder program, dist;
  const std::string exe = program.Path() + "/SETUP.EXE";
  std::ofstream(exe) << "x";
  for (const char* name : {"/SETUP.BIN", "/0"})
    std::ofstream(dist.Path() + name) << "x";
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The current folder belongs to the whole test process, so it is put back straight after
  // InitProcess. The E: path must hold even though the current folder is another one when the
  // command line is read.
  ASSERT_EQ(chdir(dist.Path().c_str()), 0);
  const char* argv[] = {exe.c_str(), "/SL", "SETUP.BIN", "0", "3267", "missing.bin", "-x"};
  win::InitProcess(7, argv);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(std::string(win::GetCommandLineA()),
            "D:\\SETUP.EXE /SL E:\\SETUP.BIN 0 3267 missing.bin -x");
}

TEST(SysInfo, Volumes) {
  TempFolder cd;
  win::MachineOptions options;
  options.drives.push_back(win::ParseDriveOption("E:cdrom:" + cd.Path() + ":PRODUCT_CD"));
  options.drives.push_back(win::ParseDriveOption("N:network:\\\\SERVER\\APPS"));
  TempMachine machine(options);
  machine.Machine().FindDrive('C')->freeBytes = 40 * 1024 * 1024;
  // Bit 0 is A:, so C: is bit 2, E: bit 4 and N: bit 13. A: and C: are there without being asked
  // for in the options.
  EXPECT_EQ(win::GetLogicalDrives(), (1u << 0) | (1u << 2) | (1u << 4) | (1u << 13));
  struct {
    const char* root;
    win::UINT type;
  } types[] = {{"A:\\", win::DRIVE_REMOVABLE},   {"C:\\", win::DRIVE_FIXED},
               {"c:", win::DRIVE_FIXED},         {"E:\\", win::DRIVE_CDROM},
               {"N:\\", win::DRIVE_REMOTE},      {"\\\\SERVER\\APPS\\", win::DRIVE_REMOTE},
               {"Q:\\", win::DRIVE_NO_ROOT_DIR}, {nullptr, win::DRIVE_FIXED}};
  // "c:" shows that neither the case nor a missing backslash matters here, and a null root is
  // answered with a fixed drive.
  for (const auto& t : types)
    EXPECT_EQ(win::GetDriveTypeA(t.root), t.type) << (t.root ? t.root : "null");
  win::DWORD spc, bps, freeClusters, total;
  ASSERT_TRUE(win::GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeClusters, &total));
  // The product must match to the byte, so the cluster size reported has to divide the 40 MB
  // evenly.
  EXPECT_EQ(static_cast<unsigned long long>(spc) * bps * freeClusters, 40ull * 1024 * 1024);
  // A: is listed among the drives but has no disk in it, which is another error than a drive that
  // does not exist.
  EXPECT_FALSE(win::GetDiskFreeSpaceA("A:\\", &spc, &bps, &freeClusters, &total));
  EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_READY);
  char label[32], fs[32];
  win::DWORD serial = 0, maxLen = 0, flags = 0;
  ASSERT_TRUE(win::GetVolumeInformationA("E:\\", label, sizeof label, &serial, &maxLen, &flags, fs,
                                         sizeof fs));
  EXPECT_STREQ(label, "PRODUCT_CD");
  EXPECT_STREQ(fs, "CDFS");
  ASSERT_TRUE(win::GetVolumeInformationA("C:\\", label, sizeof label, &serial, &maxLen, &flags, fs,
                                         sizeof fs));
  EXPECT_STREQ(fs, "NTFS");
  EXPECT_EQ(maxLen, 255u);
  EXPECT_TRUE(flags & win::FS_CASE_IS_PRESERVED);
  EXPECT_TRUE(flags & win::FS_CASE_SENSITIVE);
  EXPECT_NE(serial, 0u);
  // Unlike GetDriveTypeA, this call insists on the backslash at the end of the root.
  EXPECT_FALSE(
      win::GetVolumeInformationA("C:", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_NAME);
  char remote[64];
  win::DWORD length = sizeof remote;
  EXPECT_EQ(win::WNetGetConnectionA("N:", remote, &length), win::NO_ERROR);
  EXPECT_STREQ(remote, "\\\\SERVER\\APPS");
  length = 4;
  EXPECT_EQ(win::WNetGetConnectionA("N:", remote, &length), win::ERROR_MORE_DATA);
  // The length comes back as the size needed: 13 characters of "\\SERVER\APPS" and the NUL.
  EXPECT_EQ(length, 14u);
  // A local drive and a letter without a drive are told apart by their errors.
  EXPECT_EQ(win::WNetGetConnectionA("C:", remote, &length), win::ERROR_NOT_CONNECTED);
  EXPECT_EQ(win::WNetGetConnectionA("Q:", remote, &length), win::ERROR_BAD_DEVICE);
  // The network drive and its UNC name reach the same folder.
  machine.WriteHostFile("N:\\tool.exe", "x");
  EXPECT_EQ(machine.Host("\\\\server\\apps\\TOOL.EXE"), machine.Host("N:\\tool.exe"));
}

TEST(SysInfo, Windows95ReportsAtMostTwoGigabytes) {
  win::MachineOptions options;
  options.profile = "win95";
  TempMachine machine(options);
  machine.Machine().FindDrive('C')->freeBytes = 10ull << 30;
  win::DWORD spc, bps, freeClusters, total;
  ASSERT_TRUE(win::GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeClusters, &total));
  // Multiplied in 64 bits, since a total past 4 GB would wrap in a DWORD and could pass for a
  // small one.
  EXPECT_LT(static_cast<unsigned long long>(spc) * bps * freeClusters, 2ull << 30);
  char fs[16];
  win::DWORD flags = 0;
  ASSERT_TRUE(
      win::GetVolumeInformationA("C:\\", nullptr, 0, nullptr, nullptr, &flags, fs, sizeof fs));
  EXPECT_STREQ(fs, "FAT");
  EXPECT_FALSE(flags & win::FS_CASE_SENSITIVE);
}

TEST(SysInfo, ServiceManagerNeedsAdministratorRightsOnNT) {
  struct {
    const char* profile;
    bool admin;
    bool opens;
    win::DWORD error;
  } cases[] = {{"nt4", true, true, 0},
               {"nt4", false, false, win::ERROR_ACCESS_DENIED},
               {"win2000", false, false, win::ERROR_ACCESS_DENIED},
               {"win95", true, false, win::ERROR_CALL_NOT_IMPLEMENTED}};
  for (const auto& c : cases) {
    win::MachineOptions options;
    options.profile = c.profile;
    options.admin = c.admin;
    TempMachine machine(options);
    // A value no row expects, so success must set the error to 0 and failure must set its own
    // code; a call that left it alone would be noticed.
    win::SetLastError(0xDEAD);
    win::SC_HANDLE h = win::OpenSCManagerA(nullptr, nullptr, 0xE0000000u);
    EXPECT_EQ(h != 0, c.opens) << c.profile << " admin " << c.admin;
    EXPECT_EQ(win::GetLastError(), c.error) << c.profile << " admin " << c.admin;
    if (h) {
      EXPECT_TRUE(win::CloseServiceHandle(h));
    }
  }
  // The options must be complete when the machine is constructed, hence the function called in
  // place. This user is no administrator either, so what makes the call succeed is the smaller
  // access it asks for.
  TempMachine user([] {
    win::MachineOptions o;
    o.admin = false;
    return o;
  }());
  win::SC_HANDLE h = win::OpenSCManagerA(nullptr, nullptr, win::SC_MANAGER_CONNECT);
  EXPECT_NE(h, 0u);  // reading is allowed to everybody
  win::CloseServiceHandle(h);
}

TEST_F(MachineTest, TimesInTheProfilesTimeZone) {
  win::SYSTEMTIME st{};
  // 20:00 on 29 February 2000 plus 8 hours is 04:00 on 1 March, so the conversion has to carry
  // over the day, the month and a leap day at once.
  st.wYear = 2000;
  st.wMonth = 2;
  st.wDay = 29;
  st.wHour = 20;
  win::FILETIME utc, local;
  ASSERT_TRUE(win::SystemTimeToFileTime(&st, &utc));
  ASSERT_TRUE(win::FileTimeToLocalFileTime(&utc, &local));  // UTC+8
  win::SYSTEMTIME back;
  ASSERT_TRUE(win::FileTimeToSystemTime(&local, &back));
  EXPECT_EQ(back.wYear, 2000);
  EXPECT_EQ(back.wMonth, 3);
  EXPECT_EQ(back.wDay, 1);
  EXPECT_EQ(back.wHour, 4);
  EXPECT_EQ(back.wDayOfWeek, 3);  // a Wednesday
  win::FILETIME again;
  ASSERT_TRUE(win::LocalFileTimeToFileTime(&local, &again));
  EXPECT_EQ(again, utc);
  // 30 February must be refused, not rolled over into March.
  st.wDay = 30;
  EXPECT_FALSE(win::SystemTimeToFileTime(&st, &again));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

// The bias (minutes, UTC = local + bias) comes from the profile's time zone; without one, or
// without its bias, it is China's (-480).
TEST_F(MachineTest, TheTimeZoneOfTheProfile) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    int bias;
  } const cases[] = {
      {"a bias of its own",
       [](nlohmann::json& p) {
         p["timezone"] = {{"bias", 60}};
       },
       60},
      {"a time zone without a bias",
       [](nlohmann::json& p) { p["timezone"] = nlohmann::json::object(); }, -480},
      {"no time zone", [](nlohmann::json& p) { p.erase("timezone"); }, -480},
  };
  // The rows edit the same machine one after another. The second replaces the whole time zone, so
  // the bias of 60 set by the first does not survive into it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    machine_.EditProfile(k.edit);
    const win::FILETIME local = win::TicksToFileTime(1000000000000000LL);
    win::FILETIME utc;
    ASSERT_TRUE(win::LocalFileTimeToFileTime(&local, &utc));
    // A tick is 100 ns, so a minute has 600000000 of them: a bias of 60 puts UTC 36000000000 ticks
    // after local time, and -480 puts it 288000000000 before.
    EXPECT_EQ(win::FileTimeToTicks(utc) - win::FileTimeToTicks(local), k.bias * 600000000LL);
  }
}

// The texts come in the ANSI code page and are compared as UTF-8. They match whole, so no line
// break follows them, "%1" is left for the caller to fill in, and an unknown code gives an empty
// text.
TEST(SysInfo, SystemErrorTexts) {
  EXPECT_EQ(win::AnsiToUtf8(win::SystemErrorText(2)), "系统找不到指定的文件。");
  EXPECT_EQ(win::AnsiToUtf8(win::SystemErrorText(32)), "另一个程序正在使用此文件，进程无法访问。");
  EXPECT_EQ(win::AnsiToUtf8(win::SystemErrorText(193)), "%1 不是有效的 Win32 应用程序。");
  EXPECT_EQ(win::AnsiToUtf8(win::SystemErrorText(112)), "磁盘空间不足。");
  EXPECT_EQ(win::SystemErrorText(99999), "");
}

}  // namespace
