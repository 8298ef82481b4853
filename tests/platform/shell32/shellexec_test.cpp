// Opening documents and programs through the shell: the seeded associations and their
// stand-in programs, a host program associated with an extension, verbs, program files (in
// the sandbox, or refused when host programs are off) and the error results.
#include "platform/shell32/shellexec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "platform/winsim/snapshot.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/scopedenv.h"

namespace {

using namespace win;

// Writes the default value of a key under HKEY_CLASSES_ROOT and creates the key when it is
// missing. The size passed is one more than the text, so the ending zero is stored too. A failed
// ASSERT leaves this helper but not the calling test, which then goes on without the value.
void SetClassValue(const std::string& key, const std::string& value, DWORD type = REG_SZ) {
  HKEY k = 0;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
      ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

// Gives the whole log, or "" when there is no log file, since the stream then yields no
// characters. Tests use "" to say that no document was opened.
std::string DocumentLog() {
  std::ifstream in(DocumentLogPath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits (up to 3 s) until the host file of a Windows path exists.
bool AppearsSoon(const std::string& path) {
  // The started program runs on its own, so its output has to be polled for. The file exists as
  // soon as the program's redirection creates it, perhaps still empty, which is why tests that
  // read it sleep a little longer first.
  for (int i = 0; i < 300; ++i) {
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
    usleep(10000);
  }
  return false;
}

// The documents cover the association cases: .TXT, .wri and .htm are seeded, .xyz has no class,
// and .ans gets one from the test that uses it. The space in "a b.ans" shows whether the name
// survives as one argument.
class ShellExecuteTest : public testsupport::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryA("C:\\Docs", nullptr));
    for (const char* name : {"C:\\Docs\\README.TXT", "C:\\Docs\\Notes.wri", "C:\\Docs\\index.htm",
                             "C:\\Docs\\data.xyz", "C:\\Docs\\a b.ans"})
      machine_.WriteHostFile(name, "text");
    ASSERT_TRUE(CreateDirectoryA("C:\\Tools", nullptr));
    // Writes its arguments and working directory into C:\Tools\out.txt.
    machine_.WriteHostFile("C:\\Tools\\show.exe",
                           "#!/bin/sh\nprintf '%s|' \"$@\" \"$(pwd)\" > \"$0.out\"\n");
  }
  HINSTANCE Open(const char* verb, const char* file, const char* params = nullptr,
                 const char* dir = nullptr) {
    // Plants a value the tests never expect, so an error code or ERROR_SUCCESS seen afterwards was
    // set by this call and is not an old one.
    SetLastError(0xDEAD);
    return ShellExecuteA(0, verb, file, params, dir, SW_SHOW);
  }
};

TEST_F(ShellExecuteTest, SeededDocumentsOpenWithTheirWindowsProgramsByRecordOnly) {
  const std::string before = MachineSnapshot();
  EXPECT_GT(Open(nullptr, "C:\\Docs\\README.TXT"), 32u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // A bare document name is looked up in the directory argument; the log shows it as the full path
  // C:\Docs\Notes.wri.
  EXPECT_GT(Open("open", "Notes.wri", nullptr, "C:\\Docs"), 32u);
  // The case differs from the file index.htm, yet the file and its class are found, and the log
  // keeps the caller's spelling.
  EXPECT_GT(Open(nullptr, "c:\\docs\\INDEX.HTM"), 32u);
  EXPECT_EQ(DocumentLog(),
            "open \"C:\\Docs\\README.TXT\" C:\\WINNT\\NOTEPAD.EXE C:\\Docs\\README.TXT\n"
            "open \"C:\\Docs\\Notes.wri\" C:\\WINNT\\WRITE.EXE \"C:\\Docs\\Notes.wri\"\n"
            "open \"c:\\docs\\INDEX.HTM\" \"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE\" "
            "-nohome \"c:\\docs\\INDEX.HTM\"\n");
  // Opening a document changes nothing the snapshot shows.
  EXPECT_EQ(MachineSnapshot(), before);
}

TEST_F(ShellExecuteTest, HostProgramAssociatedWithAnExtensionReallyRuns) {
  // Three steps lead to the command: the extension names the class, the class's shell key names
  // the default verb, and that verb's key holds the command line. The call gives no verb, so
  // "view" is taken and not "open".
  SetClassValue(".ans", "ansfile");
  SetClassValue("ansfile\\shell", "view");  // the class's default verb
  // REG_EXPAND_SZ lets %SystemDrive% become C:. The document replaces %1, the parameters x y
  // replace %*, and %% becomes one percent sign. The program is named without .exe and is still
  // found.
  SetClassValue("ansfile\\shell\\view\\command", "%SystemDrive%\\Tools\\show \"%1\" %* 100%%",
                REG_EXPAND_SZ);
  ASSERT_GT(Open(nullptr, "C:\\Docs\\a b.ans", "x y", "C:\\Docs"), 32u);
  ASSERT_TRUE(AppearsSoon("C:\\Tools\\show.exe.out"));
  usleep(50000);
  const std::string docs = machine_.Host("C:\\Docs");
  // printf repeats its format for each argument, so the bars show where one ends: the document
  // with its space stays whole, x and y are separate, and the last field is the working directory
  // as a host path.
  EXPECT_EQ(machine_.ReadHostFile("C:\\Tools\\show.exe.out"),
            "C:\\Docs\\a b.ans|x|y|100%|" + docs + "|");
  EXPECT_EQ(DocumentLog(),
            "view \"C:\\Docs\\a b.ans\" C:\\Tools\\show \"C:\\Docs\\a b.ans\" x y 100%\n");
}

TEST_F(ShellExecuteTest, ErrorsAndTheirLastErrors) {
  SetClassValue(".brk", "brkfile");
  SetClassValue("brkfile\\shell\\open\\command", "C:\\Tools\\gone.exe %1");
  machine_.WriteHostFile("C:\\Docs\\x.brk", "");
  SetClassValue(".bad", "badfile");
  SetClassValue("badfile\\shell\\open\\command", "C:\\Docs\\README.TXT %1");
  machine_.WriteHostFile("C:\\Docs\\x.bad", "");
  // The explicit length keeps the zero byte, which a plain C string would drop.
  machine_.WriteHostFile("C:\\Tools\\pe.exe", std::string("MZ\x90\0", 4));
  const struct {
    const char* verb;
    const char* file;
    HINSTANCE result;
    DWORD error;
  } rows[] = {
      {nullptr, "C:\\Docs\\data.xyz", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},    // no class
      {"print", "C:\\Docs\\README.TXT", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},  // no such verb
      {nullptr, "C:\\Docs", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},              // a folder
      {nullptr, "C:\\Docs\\none.txt", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {nullptr, "C:\\Nowhere\\a.txt", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {nullptr, "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {nullptr, "C:\\Docs\\x.brk", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},     // program missing
      {nullptr, "C:\\Docs\\x.bad", SE_ERR_BAD_FORMAT, ERROR_BAD_FORMAT},  // not a program
      {nullptr, "C:\\Tools\\pe.exe", SE_ERR_BAD_FORMAT, ERROR_BAD_FORMAT},
      {"open", "C:\\Tools\\none.exe", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {nullptr, "nosuchprogram", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
  };
  // Open plants 0xDEAD before each call, so a row passes only if the call sets the last error as
  // well as the result.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(Open(row.verb, row.file), row.result);
    EXPECT_EQ(GetLastError(), row.error);
  }
  EXPECT_EQ(DocumentLog(), "");
  EXPECT_EQ(ShellExecuteA(0, nullptr, nullptr, nullptr, nullptr, SW_SHOW), SE_ERR_FNF);
  // A missing directory gives a path error, not a file error, even for a bare document name.
  EXPECT_EQ(Open(nullptr, "README.TXT", nullptr, "C:\\Missing"), SE_ERR_PNF);
}

TEST_F(ShellExecuteTest, ProgramFilesStartThroughCreateProcess) {
  // The script names done.txt without a path, so finding it in C:\Tools also proves that the
  // directory argument became the working directory.
  machine_.WriteHostFile("C:\\Tools\\setup.bat", "#!/bin/sh\nprintf '%s|' \"$@\" > done.txt\n");
  // The quotes group the parameters: "a b" arrives as one argument and c as the next.
  ASSERT_GT(Open(nullptr, "setup.bat", "\"a b\" c", "C:\\Tools"), 32u);
  ASSERT_TRUE(AppearsSoon("C:\\Tools\\done.txt"));
  usleep(50000);
  EXPECT_EQ(machine_.ReadHostFile("C:\\Tools\\done.txt"), "a b|c|");
  // A bare name is searched like CreateProcessA searches it.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Tools"));
  EXPECT_GT(Open(nullptr, "show"), 32u);
  EXPECT_TRUE(AppearsSoon("C:\\Tools\\show.exe.out"));
  EXPECT_EQ(DocumentLog(), "");  // starting a program opens no document
}

// What the shell starts is a package's program like any other: confined to the machine by
// default, refused with the access error when host programs are off.
TEST_F(ShellExecuteTest, ProgramsItStartsRunInTheSandboxOrNotAtAll) {
  testsupport::TempFolder outside;
  // The program tries to write this host file and notes in escape.txt, in its working directory,
  // whether that worked.
  const std::string canary = outside.Path() + "/canary";
  machine_.WriteHostFile("C:\\Tools\\escape.exe",
                         "#!/bin/sh\nif echo x > '" + canary +
                             "'; then echo escaped; else echo kept; fi > escape.txt\n");
  {
    // The braces end this setting before the default case starts. The same program runs there, so
    // the refusal here comes from the setting.
    testsupport::TScopedEnv setting("WINSIM_HOST_PROGRAMS", "off");
    EXPECT_EQ(Open(nullptr, "C:\\Tools\\escape.exe", nullptr, "C:\\Tools"), SE_ERR_ACCESSDENIED);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  testsupport::TScopedEnv setting("WINSIM_HOST_PROGRAMS", nullptr);
  ASSERT_GT(Open(nullptr, "C:\\Tools\\escape.exe", nullptr, "C:\\Tools"), 32u);
  ASSERT_TRUE(AppearsSoon("C:\\Tools\\escape.txt"));
  usleep(50000);
  // "kept" shows that the program ran and could write inside the machine, so a missing canary
  // means a refused write and not a program that never started.
  EXPECT_EQ(machine_.ReadHostFile("C:\\Tools\\escape.txt"), "kept\n");
  std::ifstream written(canary);
  EXPECT_FALSE(written.is_open());
}

TEST(ShellExecuteOldShell, NoBrowserWithoutProgramFiles) {
  win::MachineOptions options;
  options.profile = "nt351";
  testsupport::TempMachine machine(options);
  machine.WriteHostFile("C:\\index.htm", "");
  machine.WriteHostFile("C:\\readme.txt", "");
  // Both files exist, so the profile's associations decide: .htm has none here, while .txt has its
  // Notepad.
  EXPECT_EQ(ShellExecuteA(0, nullptr, "C:\\index.htm", nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);
  EXPECT_GT(ShellExecuteA(0, nullptr, "C:\\readme.txt", nullptr, nullptr, SW_SHOW), 32u);
  EXPECT_EQ(DocumentLog(), "open \"C:\\readme.txt\" C:\\WINNT35\\NOTEPAD.EXE C:\\readme.txt\n");
}

}  // namespace
