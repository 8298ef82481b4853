/*
 * Checks the helpers that return the Windows and system folders, environment variables, short
 * paths and the temporary folder. Each test works on its own TempMachine and compares whole
 * strings, so a cut-off value or a missing final backslash fails. The environment and the current
 * directory are inputs to some of these helpers, so a test has to set them before the call they
 * affect.
 */
#include "common/syspaths.h"

#include <gtest/gtest.h>

#include "platform/base/codepage.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/sysinfo.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

TEST(SystemDirs, WindowsAndSystemFolderOfEachProfile) {
  struct Case {
    const char* profile;
    const char* windows;
    const char* system;
  };
  const Case cases[] = {{"win95", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"},
                        {"nt351", "C:\\WINNT35", "C:\\WINNT35\\system32"},
                        {"nt4", "C:\\WINNT", "C:\\WINNT\\system32"}};
  for (const Case& c : cases) {
    // Built inside the loop, so one machine is destroyed before the next profile's is created.
    testsupport::TempMachine machine(c.profile);
    EXPECT_EQ(WindowsDirPath(), c.windows);
    EXPECT_EQ(SystemDirPath(), c.system);
  }
}

TEST(ReadEnvVar, ValuesOfEveryLength) {
  testsupport::TempMachine machine("nt4");
  EXPECT_EQ(ReadEnvVar("windir"), "C:\\WINNT");
  EXPECT_EQ(ReadEnvVar("WINDIR"), "C:\\WINNT");  // names without regard to case
  EXPECT_EQ(ReadEnvVar("NO_SUCH_VARIABLE"), "");
  // An empty value and a missing variable both read as "", so the result alone cannot tell them
  // apart.
  ASSERT_TRUE(SetEnvironmentVariableA("EMPTY", ""));
  EXPECT_EQ(ReadEnvVar("EMPTY"), "");
  // Around the 255-character first buffer, and far beyond it.
  for (std::size_t length : {254u, 255u, 256u, 5000u}) {
    // The 'z' marks the end: for 256 the value is 255 'v' and then 'z', so a result that loses or
    // misplaces the last character also differs in content.
    std::string value(length, 'v');
    value.back() = 'z';
    ASSERT_TRUE(SetEnvironmentVariableA("LONG", value.c_str()));
    EXPECT_EQ(ReadEnvVar("LONG"), value) << length;
  }
}

TEST(ShortPathOf, ShortNameOrThePathItself) {
  testsupport::TempMachine machine("nt4");
  EXPECT_EQ(ShortPathOf("C:\\Program Files\\Common Files"), "C:\\PROGRA~1\\COMMON~1");
  EXPECT_EQ(ShortPathOf("C:\\WINNT"), "C:\\WINNT");
  EXPECT_EQ(ShortPathOf("C:\\No Such Folder"), "C:\\No Such Folder");  // the call fails
}

TEST(TempDirPath, TmpThenTempThenTheWindowsFolder) {
  testsupport::TempMachine machine("nt4");
  struct Case {
    const char* tmp;  // null: not defined
    const char* temp;
    const char* result;
  };
  // A value is passed over when it is empty or names no existing folder: with TMP as C:\Missing,
  // TEMP decides. When neither serves, the Windows folder is the answer.
  const Case cases[] = {
      {"C:\\TEMP", "C:\\WINNT", "C:\\TEMP\\"},
      {"C:\\TEMP\\", nullptr, "C:\\TEMP\\"},
      {"C:\\Missing", "C:\\WINNT\\system32", "C:\\WINNT\\system32\\"},
      {"", "C:\\Program Files", "C:\\Program Files\\"},
      {nullptr, "C:\\TEMP", "C:\\TEMP\\"},
      {"C:\\WINNT\\WIN.INI", nullptr, "C:\\WINNT\\"},  // a file is not a directory
      {nullptr, nullptr, "C:\\WINNT\\"},
      {"C:\\TEMP\\..\\WINNT\\.", nullptr, "C:\\WINNT\\"},  // relative parts resolved
      {"WINNT", nullptr, "C:\\WINNT\\"},                   // against the current directory
      {"C:\\", nullptr, "C:\\"},
  };
  // The row with TMP as plain WINNT is resolved from here; from another folder it would name a
  // different place.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  for (const Case& c : cases) {
    // Null removes the variable, so nothing of the row before stays behind.
    SetEnvironmentVariableA("TMP", c.tmp);
    SetEnvironmentVariableA("TEMP", c.temp);
    EXPECT_EQ(TempDirPath(), c.result)
        << (c.tmp ? c.tmp : "(none)") << " / " << (c.temp ? c.temp : "(none)");
  }
}

// TMP naming a folder whose name ends in "淺" (9C 5C): the second byte is no separator to
// strip, so the folder is found.
TEST(TempDirPath, AFolderEndingInAChineseCharacterIsFound) {
  testsupport::TempMachine machine("nt4");
  const std::string dir = Utf8ToAnsi("C:\\淺");
  ASSERT_TRUE(CreateDirectoryA(dir, nullptr));
  SetEnvironmentVariableA("TEMP", nullptr);
  // Both spellings must give one result: a separator is added to the first and not doubled for the
  // second.
  for (const std::string& tmp : {dir, dir + "\\"}) {
    SetEnvironmentVariableA("TMP", tmp.c_str());
    EXPECT_EQ(AnsiToUtf8(TempDirPath()), "C:\\淺\\") << AnsiToUtf8(tmp);
  }
}

}  // namespace
