/*
 * Saves .lnk files through SaveShellLink on a temporary machine and checks them from outside, on
 * the host. The fields are read by the separate lnkinfo program, while the show command is taken
 * straight from the bytes of the file. Fixture tests have COM initialised for their whole run; the
 * last test manages it by hand to show that saving fails before and after. The error tests also
 * check that nothing is left on the disk.
 */
#include "support/shelllink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "common/exception.h"
#include "platform/base/codepage.h"
#include "testsupport/lnkinfo.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::HaveLnkinfo;

class SaveShellLinkTest : public testsupport::MachineTest {
 protected:
  // Builds the host path by hand, without the machine's own path resolution, so the check does not
  // depend on the code that placed the file.
  std::string HostOf(const std::string& utf8Name) {
    return machine_.Dir() + "/drives/c/" + utf8Name;
  }
  // The link's ShowCommand (header offset 0x3C).
  static int ShowCommand(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The field takes the four bytes 0x3C to 0x3F, hence the least size of 0x40. Its lowest byte
    // is enough for the values 1 and 7 expected here. A missing or short file gives -1, which
    // matches neither.
    return bytes.size() < 0x40 ? -1 : static_cast<unsigned char>(bytes[0x3C]);
  }

  // Being a member of the derived class, it is set up after the machine and released before the
  // machine goes away.
  TComInitialization com_;
};

TEST_F(SaveShellLinkTest, LnkinfoReadsWhatWasSaved) {
  if (!HaveLnkinfo()) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  struct Case {
    const char* linkName;  // UTF-8, in C:\ of the machine
    const char *description, *target, *parameters, *workingDir, *iconFile;
    int iconIndex;
    bool minimized;
    // Fields not named in the map are not checked. The second case passes icon index 5 without an
    // icon file and so says nothing about the index.
    std::map<std::string, std::string> expected;  // "" means absent
  };
  const Case cases[] = {
      {"全部.lnk",
       "全部",
       "C:\\程序\\应用.exe",
       "/文件 \"甲 乙\"",
       "C:\\程序",
       "C:\\程序\\图标.ico",
       2,
       true,
       {{"Local path", "C:\\程序\\应用.exe"},
        {"Description", "全部"},
        {"Command line arguments", "/文件 \"甲 乙\""},
        {"Working directory", "C:\\程序"},
        {"Icon location", "C:\\程序\\图标.ico"},
        {"Icon index", "2"}}},
      // No working directory and no icon file: target, arguments and description only.
      {"Bare.lnk",
       "Bare",
       "C:\\App\\app.exe",
       "-x",
       "",
       "",
       5,
       false,
       {{"Local path", "C:\\App\\app.exe"},
        {"Description", "Bare"},
        {"Command line arguments", "-x"},
        {"Working directory", ""},
        {"Icon location", ""}}},
      // Empty parameters are set as empty arguments, which the file does not hold.
      {"NoArgs.lnk",
       "NoArgs",
       "C:\\App\\app.exe",
       "",
       "",
       "",
       0,
       false,
       {{"Local path", "C:\\App\\app.exe"}, {"Command line arguments", ""}}},
  };
  for (const Case& c : cases) {
    // SaveShellLink takes ANSI texts while the table is UTF-8, so each text is converted on the
    // way in.
    SaveShellLink(win::Utf8ToAnsi(std::string("C:\\") + c.linkName), win::Utf8ToAnsi(c.description),
                  win::Utf8ToAnsi(c.target), win::Utf8ToAnsi(c.parameters),
                  win::Utf8ToAnsi(c.workingDir), win::Utf8ToAnsi(c.iconFile), c.iconIndex,
                  c.minimized);
    // The host file carries the name in UTF-8.
    const std::string host = HostOf(c.linkName);
    ASSERT_TRUE(std::filesystem::exists(host)) << c.linkName;
    testsupport::ExpectLnkinfoFields(host, c.expected, c.linkName);
    // 7 is SW_SHOWMINNOACTIVE and 1 is SW_SHOWNORMAL.
    EXPECT_EQ(ShowCommand(host), c.minimized ? 7 : 1) << c.linkName;
  }
}

TEST_F(SaveShellLinkTest, ALinkThatCannotBeWrittenIsAnError) {
  try {
    SaveShellLink("C:\\Missing\\a.lnk", "a", "C:\\a.exe", "", "", "", 0, false);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message is the system's text for a path that was not found.
    EXPECT_EQ(win::AnsiToUtf8(e.Message()), "系统找不到指定的路径。");
  }
  // The missing folder must not have been created on the way to the error.
  EXPECT_FALSE(std::filesystem::exists(HostOf("Missing")));
}

// A target longer than MAX_PATH is that icon's error and leaves no link, rather than a
// link whose sizes have wrapped.
TEST_F(SaveShellLinkTest, ATargetBeyondMaxPathIsAnError) {
  // 4003 characters with the drive, far above the 260 of MAX_PATH.
  const std::string target = "C:\\" + std::string(4000, 'a');
  EXPECT_THROW(SaveShellLink("C:\\long.lnk", "long", target, "", "", "", 0, false), Exception);
  EXPECT_FALSE(std::filesystem::exists(HostOf("long.lnk")));
}

// Uses plain TEST with its own machine, because the fixture's member would already have
// initialised COM.
TEST(ComInitialization, NestsAndIsNeededForLinks) {
  testsupport::TempMachine machine;
  try {
    SaveShellLink("C:\\a.lnk", "a", "C:\\a.exe", "", "", "", 0, false);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(win::AnsiToUtf8(e.Message()), "尚未调用 CoInitialize。");
  }
  {
    TComInitialization outer;
    TComInitialization inner;  // S_FALSE: already initialised, still a success
    SaveShellLink("C:\\a.lnk", "a", "C:\\a.exe", "", "", "", 0, false);
  }
  // Both objects have gone at the end of the block, so COM is uninitialised again and saving fails
  // as it did at first.
  EXPECT_THROW(SaveShellLink("C:\\b.lnk", "b", "C:\\b.exe", "", "", "", 0, false), Exception);
}

}  // namespace
