/*
 * Checks the test for an INI entry and the writing of one on a simulated NT 4 machine. The fixture
 * writes a new C:\test.ini through the host file system before each test, and the functions then
 * reach it by its Windows path. Results are confirmed by reading back through the profile API, so
 * a write counts only if that API can see it.
 */
#include "common/inifunc.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/kernel32/profile.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

class IniFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    // A lookup that returns a default cannot tell a missing entry from one whose value equals that
    // default. With x1234x as default, equalsfirst looks missing; with x5678x it still gives
    // x1234x, while a missing entry would give x5678x. The profile API strips the enclosing
    // quotes, so quotedfirst reads the same as equalsfirst.
    std::ofstream(machine_.Host("C:\\test.ini")) << "[S]\r\n"
                                                    "present=v\r\n"
                                                    "equalsfirst=x1234x\r\n"
                                                    "equalssecond=x5678x\r\n"
                                                    "quotedfirst=\"x1234x\"\r\n"
                                                    "empty=\r\n"
                                                    "long=abcdefghijklmnop\r\n"
                                                    "cut=x1234x+more\r\n";
  }
  // The default text keeps a missing entry apart from an empty one, which reads as "".
  std::string Read(const char* section, const char* key, const char* file) {
    char buffer[64] = {};
    GetPrivateProfileStringA(section, key, "(default)", buffer, sizeof buffer, file);
    return buffer;
  }
  testsupport::TempMachine machine_{"nt4"};
};

TEST_F(IniFunctions, EntryPresent) {
  struct Case {
    const char* section;
    const char* key;
    const char* file;
    bool present;
  };
  const Case cases[] = {
      {"S", "present", "C:\\test.ini", true},
      {"s", "PRESENT", "C:\\test.ini", true},       // names without regard to case
      {"S", "equalsfirst", "C:\\test.ini", true},   // the second probe tells it apart
      {"S", "equalssecond", "C:\\test.ini", true},  // the first probe already does
      {"S", "quotedfirst", "C:\\test.ini", true},
      {"S", "empty", "C:\\test.ini", true},
      {"S", "long", "C:\\test.ini", true},
      {"S", "cut", "C:\\test.ini", true},  // cut to 7 bytes by the probe buffer
      {"S", "missing", "C:\\test.ini", false},
      {"T", "present", "C:\\test.ini", false},
      {"S", "present", "C:\\missing.ini", false},
      {"S", "present", "D:\\test.ini", false},
      {"mail", "mapi", "", true},  // "" is WIN.INI
      {"Mail", "missing", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IniEntryPresent(c.section, c.key, c.file), c.present)
        << c.section << "/" << c.key << " in '" << c.file << "'";
}

TEST_F(IniFunctions, PutIniValue) {
  EXPECT_TRUE(PutIniValue("S", "new", "1", "C:\\test.ini"));
  EXPECT_EQ(Read("S", "new", "C:\\test.ini"), "1");
  EXPECT_TRUE(PutIniValue("S", "present", "", "C:\\test.ini"));  // an empty value is kept
  EXPECT_EQ(Read("S", "present", "C:\\test.ini"), "");
  EXPECT_TRUE(IniEntryPresent("S", "present", "C:\\test.ini"));
  EXPECT_TRUE(PutIniValue("N", "k", "v", "C:\\created.ini"));  // a missing file is created
  EXPECT_TRUE(IniEntryPresent("N", "k", "C:\\created.ini"));
  // The call creates a missing file but not a missing folder.
  EXPECT_FALSE(PutIniValue("N", "k", "v", "C:\\No Folder\\x.ini"));
  EXPECT_FALSE(PutIniValue("N", "k=", "v", "C:\\test.ini"));  // a line cannot hold the key
  EXPECT_TRUE(PutIniValue("Setup", "k", "v", ""));
  char buffer[8] = {};
  // GetProfileStringA reads WIN.INI only, which shows where the empty file name sent the value.
  GetProfileStringA("Setup", "k", "", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "v");
}

}  // namespace
