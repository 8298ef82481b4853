// The file step's duties after a file is in place: fonts on the Windows 95 family and on
// Windows NT, self-registration with a real library, shared file counts on the new and the
// old shell, the uninstaller program and files deleted at the end.
#include <dlfcn.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "common/fileattr.h"
#include "common/regkey.h"
#include "extracttest.h"
#include "platform/advapi32/registry.h"
#include "platform/gdi32/fonts.h"
#include "platform/kernel32/profile.h"
#include "testsupport/fontfiles.h"
#include "testsupport/regserver.h"

namespace {

using namespace install_test;

win::MachineOptions Profile(const char* name) {
  win::MachineOptions options;
  options.profile = name;
  return options;
}

// Takes a path of the host, not one of the test machine. Binary mode keeps the bytes of a library
// as they are, and a file that cannot be opened gives an empty string.
std::string HostFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The host path of a library of the host that has no DllRegisterServer (zlib's).
std::string LibraryWithoutRegisterServer() {
  // dladdr finds the loaded object that contains the address of adler32, which gives the library's
  // file without a fixed path that would differ between hosts.
  Dl_info info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&adler32), &info), 0);
  return info.dli_fname ? info.dli_fname : "";
}

// Gives a value as text and keeps two kinds of absence apart: "(no key)" when the key cannot be
// opened, "(none)" when the key is there but the value cannot be read. A REG_DWORD is given in
// decimal.
std::string RegistryText(win::HKEY root, const std::string& subKey, const std::string& name) {
  TRegKey key;
  if (key.Open(root, subKey, win::KEY_QUERY_VALUE) != win::ERROR_SUCCESS) return "(no key)";
  // The zeroed buffer ends the text even if the stored value has no terminating zero, as long as
  // it is shorter than 512 bytes.
  char value[512] = {};
  win::DWORD size = sizeof value;
  win::DWORD type = 0;
  if (win::RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<win::BYTE*>(value),
                            &size) != win::ERROR_SUCCESS)
    return "(none)";
  if (type == win::REG_DWORD) return std::to_string(*reinterpret_cast<std::uint32_t*>(value));
  return std::string(value);
}

class ExtractDutiesTest : public ExtractTest {
 protected:
  void Start(const char* profile) {
    // The machine has to come first, because the lines below read WinDir and make directories on
    // it. The package is emptied so that a loop can start again without the files of its last
    // round.
    StartMachine(Profile(profile));
    package_ = mksetup::TPackage();
    SetupState().FontsDir = SetupState().WinDir + "\\FONTS";
    // The result is not checked, as a machine may have its fonts folder already; C:\App in
    // contrast must be new.
    win::CreateDirectoryA(SetupState().FontsDir, nullptr);
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
  }
};

TEST_F(ExtractDutiesTest, FontsAreRegisteredByPlatformAndLoaded) {
  struct Case {
    const char* profile;
    bool inFontsFolder;
  } cases[] = {{"nt4", true}, {"nt4", false}, {"win95", true}, {"win95", false}};
  const char* const kFontsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
  for (const Case& c : cases) {
    Start(c.profile);
    // The Windows 95 family has the key; it is opened, never made.
    win::HKEY made = 0;
    // The key is made for the NT rows too. There the expected answer is "(none)" rather than "(no
    // key)", which shows that an existing key is left without the font.
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0,
                                   win::KEY_ALL_ACCESS, nullptr, &made, nullptr),
              win::ERROR_SUCCESS);
    win::RegCloseKey(made);
    const std::string dest =
        c.inFontsFolder ? SetupState().FontsDir + "\\demo.ttf" : std::string("C:\\App\\demo.ttf");
    TFileItem entry = FileEntry(dest);
    entry.FontName = "Demo (TrueType)";
    AddFile(entry, testsupport::TrueTypeFont("Demo"));
    Build();
    Extract();
    // A font in the fonts folder is registered by its bare file name, one elsewhere by its full
    // path: demo.ttf against C:\App\demo.ttf.
    const std::string value = c.inFontsFolder ? "demo.ttf" : dest;
    const std::string where = std::string(c.profile) + " " + dest;
    // On NT the font goes through the Fonts section of the profile, on the Windows 95 family into
    // the registry key; only one of the two places may hold it.
    if (SetupState().IsNTPlatform) {
      char text[260] = {};
      win::GetProfileStringA("Fonts", "Demo (TrueType)", "", text, sizeof text);
      EXPECT_EQ(std::string(text), value) << where;
      EXPECT_EQ(RegistryText(win::HKEY_LOCAL_MACHINE, kFontsKey, "Demo (TrueType)"), "(none)");
    } else {
      EXPECT_EQ(RegistryText(win::HKEY_LOCAL_MACHINE, kFontsKey, "Demo (TrueType)"), value)
          << where;
    }
    const std::vector<win::LoadedFont> loaded = win::LoadedFonts();
    ASSERT_EQ(loaded.size(), 1u) << where;
    EXPECT_EQ(loaded[0].face, "Demo");
    // The record carries the font name and the registered value besides the path, so that the
    // entry can be found again from the record alone.
    EXPECT_EQ(RecordTexts(Form().UndoLog),
              std::vector<std::string>{"2 4 " + dest + "||Demo (TrueType)|" + value})
        << where;
    EXPECT_EQ(Boxes(), 0) << where;
  }
}

TEST_F(ExtractDutiesTest, AFontThatCannotBeLoadedIsOfferedAndStaysInstalledOnIgnore) {
  Start("nt4");
  TFileItem entry = FileEntry("C:\\App\\bad.ttf");
  entry.FontName = "Bad";
  AddFile(entry, "no font at all");
  Build();
  // The retry runs into the same error, so a second answer is needed to get out of the loop; hence
  // two boxes.
  Script("answer retry AddFontResource\nanswer ignore AddFontResource\n");
  Extract();
  const std::vector<std::string> boxes = Events("messagebox");
  ASSERT_EQ(boxes.size(), 2u);
  // ERROR_BAD_FORMAT (11): the file holds no font.
  EXPECT_NE(
      boxes[0].find(
          "AddFontResource 失败。代码 11\\r\\n\\r\\n单击“重试”再次尝试，单击“忽略”会继续进行"),
      std::string::npos)
      << boxes[0];
  EXPECT_EQ(Read("C:\\App\\bad.ttf"), "no font at all");
  // After Ignore the record is the same as for a font that loaded, with its name and the full path
  // as value.
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            std::vector<std::string>{"2 4 C:\\App\\bad.ttf||Bad|C:\\App\\bad.ttf"});
}

TEST_F(ExtractDutiesTest, AFileDeletedAtTheEndIsNeitherAFontNorKeptPastTheRun) {
  Start("nt4");
  TFileItem entry = FileEntry("C:\\App\\tmp.ttf");
  entry.FontName = "Temp";
  entry.Flags = fxDeleteAtEnd;
  AddFile(entry, testsupport::TrueTypeFont("Temp"));
  Build();
  Extract();
  EXPECT_EQ(SetupState().DeleteAtEndFiles, std::vector<std::string>{"C:\\App\\tmp.ttf"});
  EXPECT_TRUE(win::LoadedFonts().empty());
  // Compared with an installed font the second number is 0 instead of 4 and the value is empty,
  // though the font name is still written.
  EXPECT_EQ(RecordTexts(Form().UndoLog), std::vector<std::string>{"2 0 C:\\App\\tmp.ttf||Temp|"});
}

TEST_F(ExtractDutiesTest, SelfRegistrationSucceedsOrNamesWhatFailed) {
  const std::string library = HostFileBytes(testsupport::RegServerLibraryHostPath());
  // The first two rows install the same library and differ only in the failing flag. -2147467259
  // is 0x80004005 read as a signed number, and 193 is the code for a file that is not a valid
  // program image.
  struct Case {
    const char* name;
    std::string contents;
    bool failing;
    const char* detail;  // "" when it registers
  } cases[] = {
      {"registers", library, false, ""},
      {"negative result", library, true, "DllRegisterServer 失败。代码 -2147467259"},
      {"no export", HostFileBytes(LibraryWithoutRegisterServer()), false,
       "DllRegisterServer 函数找不到"},
      {"not loadable", "MZ not a library", false, "LoadLibrary 失败。代码 193"},
  };
  for (const Case& c : cases) {
    Start("nt4");
    // This file beside the library is what makes its DllRegisterServer report a failure.
    if (c.failing) PutFile(*machine_, "C:\\App\\reg.dll.fail", "");
    TFileItem entry = FileEntry("C:\\App\\reg.dll");
    entry.Flags = fxSelfRegister;
    AddFile(entry, c.contents);
    Build();
    // The answer is set for each row, also the one that registers; there the check for no boxes
    // shows that it was not used.
    Script("answer ignore DLL/OCX\n");
    Extract();
    const std::string trace = testsupport::RegServerTracePath("C:\\App\\reg.dll");
    if (*c.detail) {
      ASSERT_EQ(Boxes(), 1) << c.name;
      // The event log writes its text escaped, so a backslash of the path appears doubled and a
      // line break as the characters \r\n.
      EXPECT_NE(Events("messagebox")[0].find(
                    "C:\\\\App\\\\reg.dll\\r\\n无法注册 DLL/OCX。 (" + std::string(c.detail) +
                    ")\\r\\n\\r\\n单击“重试”再次尝试, "
                    "单击“忽略”会继续进行（不推荐），单击“中止”则取消安装。"),
                std::string::npos)
          << Events("messagebox")[0];
      EXPECT_FALSE(IsExistingFile(trace)) << c.name;
    } else {
      EXPECT_EQ(Boxes(), 0) << c.name;
      EXPECT_EQ(Read(trace), "DllRegisterServer\n");
    }
    // Ignore leaves the file installed and recorded.
    EXPECT_EQ(RecordTexts(Form().UndoLog), std::vector<std::string>{"2 16 C:\\App\\reg.dll|||"})
        << c.name;
  }
}

TEST_F(ExtractDutiesTest, AKeptLibraryIsRegisteredOneLeftForTheRestartIsNot) {
  const std::string library = HostFileBytes(testsupport::RegServerLibraryHostPath());
  for (bool inUse : {false, true}) {
    Start("nt4");
    testsupport::InstallRegServerLibrary("C:\\App\\reg.dll");
    TFileItem entry = FileEntry("C:\\App\\reg.dll");
    entry.Flags = fxSelfRegister | fxReplaceAtReboot;
    // exSkipExisting keeps the library that is in place, which is registered all the same.
    // exReplaceAlways on the held file leaves the new one waiting for the restart, so registration
    // must not run.
    entry.CopyMode = inUse ? exReplaceAlways : exSkipExisting;
    AddFile(entry, library);
    Build();
    win::HANDLE held = win::INVALID_HANDLE_VALUE;
    // Sharing only reading makes deleting or renaming the file fail while the handle is open, so
    // it must stay open until Extract has returned.
    if (inUse)
      held = win::CreateFileA("C:\\App\\reg.dll", win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                              win::OPEN_EXISTING, 0, 0);
    Extract();
    if (inUse) win::CloseHandle(held);
    EXPECT_EQ(IsExistingFile(testsupport::RegServerTracePath("C:\\App\\reg.dll")), !inUse);
    EXPECT_EQ(SetupState().NeedRestart, inUse);
  }
}

TEST_F(ExtractDutiesTest, SharedFilesAreCountedOnTheNewShellOnly) {
  // The count for the existing file is 1 for the use before plus 1 for this installation, so 2.
  // Its record has 72, which is 8 + 64, where a new file has 8. With fxKeepAtUninstall the count
  // is raised too, but the record is of another kind.
  struct Case {
    const char* profile;
    bool existing;
    std::uint8_t flags;
    const char* count;
    std::vector<std::string> records;
  } cases[] = {
      {"nt4", false, fxRefCounted, "1", {"2 8 C:\\App\\s.dll|||"}},
      // An existing file without a count was used once already; kept, it is counted too.
      {"nt4", true, fxRefCounted, "2", {"2 72 C:\\App\\s.dll|||"}},
      {"nt4", false, fxRefCounted | fxKeepAtUninstall, "1", {"10 0 C:\\App\\s.dll"}},
      {"win95", false, fxRefCounted, "1", {"2 8 C:\\App\\s.dll|||"}},
      // No new shell: installed like any file, but neither counted nor recorded.
      {"nt351", false, fxRefCounted, "(no key)", {}},
  };
  for (const Case& c : cases) {
    Start(c.profile);
    if (c.existing) PutFile(*machine_, "C:\\App\\s.dll", "old");
    TFileItem entry = FileEntry("C:\\App\\s.dll");
    entry.Flags = c.flags;
    // With this mode an existing file keeps its old contents, so the row that expects 2 shows that
    // counting does not depend on a copy being made.
    entry.CopyMode = exSkipExisting;
    AddFile(entry, "shared");
    Build();
    Extract();
    const std::string where = std::string(c.profile) + (c.existing ? " existing" : " new");
    EXPECT_EQ(Read("C:\\App\\s.dll"), c.existing ? "old" : "shared") << where;
    EXPECT_EQ(RegistryText(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, "C:\\App\\s.dll"), c.count)
        << where;
    EXPECT_EQ(RecordTexts(Form().UndoLog), c.records) << where;
  }
}

TEST_F(ExtractDutiesTest, TheUninstallerGoesToItsPathWithoutARecord) {
  Start("nt4");
  // The entry has an empty destination; the path comes from the run data, and without it the
  // program is not written at all, as the next test shows.
  Form().Run.UninstallerPath = "C:\\App\\unins000.exe";
  TFileItem entry = FileEntry("");
  entry.Flags = fxUninstallProgram;
  AddFile(entry, "uninstaller");
  Build();
  Extract();
  EXPECT_EQ(Read("C:\\App\\unins000.exe"), "uninstaller");
  EXPECT_TRUE(Form().Run.UninstallerWritten);
  EXPECT_TRUE(RecordTexts(Form().UndoLog).empty());
}

TEST_F(ExtractDutiesTest, WithoutAnUninstallRegistrationTheUninstallerIsLeftOut) {
  Start("nt4");
  TFileItem entry = FileEntry("");
  entry.Flags = fxUninstallProgram;
  AddFile(entry, "uninstaller");
  // The file after the one left out shows that the step still finds the right place in the data.
  AddFile(FileEntry("C:\\App\\a.txt"), "a");
  Build();
  Extract();
  EXPECT_FALSE(Form().Run.UninstallerWritten);
  EXPECT_EQ(RecordTexts(Form().UndoLog), std::vector<std::string>{"2 0 C:\\App\\a.txt|||"});
  // The data of the uninstaller counts although it was not written, or the gauge would stop short
  // of its end.
  EXPECT_EQ(Form().Progress(), TotalCompressed());
  EXPECT_EQ(Boxes(), 0);
  EXPECT_TRUE(TempFiles("C:").empty());
}

}  // namespace
