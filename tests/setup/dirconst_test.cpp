// Directory constant expansion: every constant, backslash joining, braces, environment
// constants and the empty-folder errors.
#include <gtest/gtest.h>

#include "common/exception.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/sysinfo.h"
#include "setup/dirconst.h"
#include "testsupport/machine_fixture.h"

namespace {

// The values differ from one another so that a mixed-up constant shows. Most user folders start
// with U and most common ones with A, which tells the row a result came from. SourceDir is a drive
// root and ends in a backslash, for the joining cases.
TSetupState SampleState() {
  TSetupState s;
  s.InstallDir = "C:\\Apps";
  s.SourceDir = "D:\\";
  s.TempDir = "C:\\TEMP\\qz-00001.tmp";
  s.WinDir = "C:\\WINDOWS";
  s.SystemDir = "C:\\WINDOWS\\SYSTEM";
  s.SysDrive = "C:";
  s.ProgramFilesPath = "C:\\Program Files";
  s.CommonFilesPath = "C:\\Program Files\\Common Files";
  s.GroupName = "Tools";
  const char* user[6] = {"U\\Desktop", "U\\Start",  "U\\Programs",
                         "U\\Startup", "U\\SendTo", "C:\\WINDOWS\\FONTS"};
  const char* common[6] = {"A\\Desktop", "A\\Start",  "C:\\Windows\\Start Menu\\Programs",
                           "A\\Startup", "A\\SendTo", "A\\Fonts"};
  for (int i = 0; i < 6; ++i) {
    s.UserShellFolders[i] = user[i];
    s.CommonShellFolders[i] = common[i];
  }
  // {fonts} is answered from this field and not from the folder rows, so it has to be set as well.
  s.FontsDir = s.UserShellFolders[5];
  return s;
}

struct Case {
  const char* input;
  const char* expected;
};

class ExpandConstantsTest : public testsupport::MachineTest {};

TEST_F(ExpandConstantsTest, ExpandsEveryConstantAndKeepsEverythingElse) {
  const TSetupState s = SampleState();
  // Text that is no known constant stays as it is, braces included, and names are matched with
  // their case. A doubled brace gives one, and in "a{b{c}" the second brace is dropped, leaving
  // "a{bc}". An undefined variable gives nothing, but the backslash behind it stays.
  const Case cases[] = {
      {"", ""},
      {"plain\\text.txt", "plain\\text.txt"},
      {"{app}\\readme.txt", "C:\\Apps\\readme.txt"},
      {"{src}\\x", "D:\\x"},  // root value: the following backslash is swallowed
      {"{src}x", "D:\\x"},
      {"{tmp}\\a", "C:\\TEMP\\qz-00001.tmp\\a"},
      {"{win}|{sys}|{sd}", "C:\\WINDOWS|C:\\WINDOWS\\SYSTEM|C:"},
      {"{pf}|{cf}", "C:\\Program Files|C:\\Program Files\\Common Files"},
      {"{groupname}", "Tools"},
      {"{group}", "C:\\Windows\\Start Menu\\Programs\\Tools"},
      {"{\\}", "\\"},
      {"{\\}\\", "\\\\"},
      {"a{\\}b", "a\\b"},
      {"{userdesktop}|{userstartmenu}|{userprograms}|{userstartup}",
       "U\\Desktop|U\\Start|U\\Programs|U\\Startup"},
      {"{commondesktop}|{commonstartmenu}|{commonprograms}|{commonstartup}",
       "A\\Desktop|A\\Start|C:\\Windows\\Start Menu\\Programs|A\\Startup"},
      {"{sendto}|{fonts}", "U\\SendTo|C:\\WINDOWS\\FONTS"},  // the user row wins
      {"{{app}", "{app}"},
      {"{{", "{"},
      {"a{b{c}", "a{bc}"},
      {"{foo}\\x", "{foo}\\x"},
      {"{}", "{}"},
      {"{}{app}", "{}C:\\Apps"},
      {"{App}", "{App}"},
      {"{app", "{app"},
      {"}{app}{", "}C:\\Apps{"},
      {"{app}{app}", "C:\\AppsC:\\Apps"},
      {"{%ANZ_UNDEFINED_VAR}\\x", "\\x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandConstants(s, c.input), c.expected) << "input: " << c.input;
}

// A path value that ends in a backslash swallows one that follows, so "C:\\" and "\\x" give
// "C:\\x". {groupname} is plain text and not joined this way: its own backslash and the following
// one both stay.
TEST_F(ExpandConstantsTest, BackslashJoiningAfterARootValue) {
  TSetupState s = SampleState();
  s.InstallDir = "C:\\";
  s.GroupName = "G\\";
  const Case cases[] = {
      {"{app}\\x", "C:\\x"},      {"{app}\\", "C:\\"},
      {"{app}\\\\x", "C:\\\\x"},  // only one backslash is swallowed
      {"{groupname}\\", "G\\\\"}, {"{app}", "C:\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandConstants(s, c.input), c.expected) << "input: " << c.input;
}

// Values and texts with Chinese names whose second byte has the code of "\\" (淺 9C 5C, 乗
// 81 5C) or of "{" and "}" (藍 CB 7B, 亇 81 7D): only a real backslash joins, only a real
// brace opens or closes a constant.
TEST_F(ExpandConstantsTest, ChineseNamesAreTakenByCharacter) {
  // Tested by bytes, 淺 would seem to end in a backslash, and the real one after {group} would be
  // swallowed, joining 淺 and i.lnk into one name.
  TSetupState s = SampleState();
  s.GroupName = win::Utf8ToAnsi("淺");
  s.InstallDir = win::Utf8ToAnsi("C:\\乗");
  const Case cases[] = {
      {"{group}\\i.lnk", "C:\\Windows\\Start Menu\\Programs\\淺\\i.lnk"},
      {"{app}\\f.txt", "C:\\乗\\f.txt"},
      {"{pf}\\淺藍\\{app}", "C:\\Program Files\\淺藍\\C:\\乗"},
      {"藍app}", "藍app}"},
      {"{亇{app}", "{亇app}"},  // the second "{" is dropped, as in "{a{app}"
  };
  // The input goes through code page 936, where these second bytes arise, and the result comes
  // back to UTF-8 for the comparison.
  for (const Case& c : cases)
    EXPECT_EQ(win::AnsiToUtf8(ExpandConstants(s, win::Utf8ToAnsi(c.input))), c.expected)
        << "input: " << c.input;
}

// If the inserted text were scanned again, {win} inside InstallDir would become C:\\WINDOWS and
// the doubled brace in GroupName would shrink to one.
TEST_F(ExpandConstantsTest, InsertedValuesAreNotScannedAgain) {
  TSetupState s = SampleState();
  s.InstallDir = "C:\\{win}";
  s.GroupName = "{{x}";
  EXPECT_EQ(ExpandConstants(s, "{app}\\{groupname}"), "C:\\{win}\\{{x}");
}

TEST_F(ExpandConstantsTest, EnvironmentConstantsReadTheMachineEnvironment) {
  // The value ends in a backslash, so the first check below also covers joining after an
  // environment constant.
  ASSERT_TRUE(win::SetEnvironmentVariableA("ANZ_VAR", "C:\\VALUE\\"));
  const TSetupState s = SampleState();
  EXPECT_EQ(ExpandConstants(s, "{%ANZ_VAR}\\x"), "C:\\VALUE\\x");
  EXPECT_EQ(ExpandConstants(s, "{%ANZ_VAR}"), "C:\\VALUE\\");
  EXPECT_EQ(ExpandConstants(s, "{%anz_var}"), "C:\\VALUE\\");  // Windows names ignore case
  // An empty variable name gives empty text and no error.
  EXPECT_EQ(ExpandConstants(s, "{%}"), "");
}

TEST_F(ExpandConstantsTest, EmptyShellFoldersRaiseInternalErrorExceptFonts) {
  TSetupState s = SampleState();
  for (int i = 0; i < 6; ++i) {
    s.UserShellFolders[i].clear();
    s.CommonShellFolders[i].clear();
  }
  // With the folder rows empty, {fonts} still works because FontsDir has a value.
  s.FontsDir = s.SystemDir;
  EXPECT_EQ(ExpandConstants(s, "{fonts}\\a.ttf"), "C:\\WINDOWS\\SYSTEM\\a.ttf");
  // An empty folder matters only when a constant asks for it; texts without one still expand.
  EXPECT_EQ(ExpandConstants(s, "{app}|{groupname}"), "C:\\Apps|Tools");
  // {group} is in the list because it is built from the common programs folder, and text around it
  // does not prevent the error.
  for (const char* text : {"{userdesktop}", "{userstartmenu}", "{userprograms}", "{userstartup}",
                           "{sendto}", "{commondesktop}", "{commonstartmenu}", "{commonprograms}",
                           "{commonstartup}", "{group}", "x{group}\\y"}) {
    try {
      ExpandConstants(s, text);
      // ADD_FAILURE does not leave the test, so the remaining constants are still tried.
      ADD_FAILURE() << "no error for " << text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), win::Utf8ToAnsi("内部错误 C100")) << text;
    }
  }
}

TEST_F(ExpandConstantsTest, GlobalStateEntryPoints) {
  // The setup state is shared by the whole process, so the old directory is kept and put back for
  // the tests that run later.
  const std::string saved = SetupState().InstallDir;
  SetupState().InstallDir = "E:\\Prog";
  // The two calls cover the std::string and the literal argument; both take their values from the
  // shared state.
  EXPECT_EQ(ExpandConstants(std::string("{app}\\a")), "E:\\Prog\\a");
  EXPECT_EQ(ExpandConstants("{app}\\b"), "E:\\Prog\\b");
  SetupState().InstallDir = saved;
}

}  // namespace
