/*
 * Checks the registry helpers on simulated machines: reading strings, finding values, deleting
 * whole trees and looking up the program folders. Small local helpers create keys and store raw
 * bytes through the registry API, so the tests decide the exact type and length of the data,
 * terminating NUL included. The parameterized tests run once on NT 4 and once on Windows 95, each
 * time on a new machine, so nothing stored by one test is seen by another.
 */
#include "common/regfunc.h"

#include <gtest/gtest.h>

#include "common/regkey.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

const char kTestKey[] = "Software\\Anzhuang Test";

// Opens the key if it exists and creates it otherwise, missing parents included. The caller owns
// the handle, which the tests hand to a TRegKey. A failure is recorded but does not stop the test,
// and the result is then normally 0.
HKEY CreateKey(HKEY root, const std::string& path) {
  HKEY key = 0;
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS)
      << path;
  return key;
}

// Stores exactly the bytes given and adds no terminating NUL, so a text that should have one must
// bring it along.
void SetRaw(HKEY key, const std::string& name, DWORD type, const std::string& bytes) {
  EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

// Any error on opening counts as absence, not just a missing key.
bool KeyExists(HKEY root, const std::string& path) {
  TRegKey key;
  return key.Open(root, path, KEY_QUERY_VALUE) == ERROR_SUCCESS;
}

class Registry : public ::testing::TestWithParam<const char*> {
 protected:
  testsupport::TempMachine machine_{GetParam()};
};

TEST_P(Registry, ReadRegString) {
  TRegKey key(CreateKey(HKEY_CURRENT_USER, kTestKey));
  SetRaw(key.Get(), "sz", REG_SZ, std::string("abc\0", 4));
  // The length of 11 is 8 for %windir%, 2 for the backslash and x, and 1 for the NUL.
  SetRaw(key.Get(), "expand", REG_EXPAND_SZ, std::string("%windir%\\x\0", 11));
  SetRaw(key.Get(), "empty", REG_SZ, std::string("\0", 1));
  // No data at all, not even a NUL, which still has to read as an empty text.
  SetRaw(key.Get(), "nothing", REG_SZ, "");
  SetRaw(key.Get(), "dword", REG_DWORD, std::string("\x2A\0\0\0", 4));
  SetRaw(key.Get(), "binary", REG_BINARY, "ab");
  SetRaw(key.Get(), "multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
  SetRaw(key.Get(), "", REG_SZ, std::string("default\0", 8));
  struct Case {
    const char* name;
    bool ok;
    const char* text;  // the out text, which starts as "keep"
  };
  const Case cases[] = {
      {"sz", true, "abc"},        {"expand", true, "%windir%\\x"},  // returned unexpanded
      {"empty", true, ""},        {"nothing", true, ""},
      {"dword", false, "keep"},  // another type leaves the text alone
      {"binary", false, "keep"},  {"multi", false, "keep"},
      {"missing", false, "keep"}, {"", true, "default"},
  };
  for (const Case& c : cases) {
    // Set again for each row, so a failed read that touched the text would show up.
    std::string text = "keep";
    EXPECT_EQ(ReadRegString(key.Get(), c.name, text), c.ok) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST_P(Registry, RegValuePresent) {
  TRegKey key(CreateKey(HKEY_CURRENT_USER, kTestKey));
  SetRaw(key.Get(), "name", REG_SZ, std::string("v\0", 2));
  SetRaw(key.Get(), "longer name", REG_DWORD, std::string(4, '\0'));
  EXPECT_TRUE(RegValuePresent(key.Get(), "name"));
  EXPECT_TRUE(RegValuePresent(key.Get(), "LONGER NAME"));
  EXPECT_FALSE(RegValuePresent(key.Get(), "other"));
  EXPECT_FALSE(RegValuePresent(key.Get(), ""));  // other values, but no default
  SetRaw(key.Get(), "", REG_SZ, std::string("d\0", 2));
  EXPECT_TRUE(RegValuePresent(key.Get(), ""));
  // A key without any values, unlike the one above, which had named values but no default.
  TRegKey bare(CreateKey(HKEY_CURRENT_USER, std::string(kTestKey) + "\\bare"));
  EXPECT_FALSE(RegValuePresent(bare.Get(), ""));
}

TEST_P(Registry, DeleteRegKeyTree) {
  // The tree has branches of different depth with values in them, and its intermediate keys, such
  // as a\f\g, come into being only as parents.
  for (const char* path : {"a\\b\\c", "a\\b\\d", "a\\e", "a\\f\\g\\h"}) {
    TRegKey key(CreateKey(HKEY_CURRENT_USER, std::string(kTestKey) + "\\" + path));
    SetRaw(key.Get(), "v", REG_SZ, std::string("1\0", 2));
  }
  // Its name begins with the name of the deleted key, so a match by prefix would wrongly take it
  // along.
  TRegKey sibling(CreateKey(HKEY_CURRENT_USER, std::string(kTestKey) + "\\ab"));
  TRegKey parent(CreateKey(HKEY_CURRENT_USER, kTestKey));
  EXPECT_TRUE(DeleteRegKeyTree(parent.Get(), "a"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kTestKey) + "\\a"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::string(kTestKey) + "\\ab"));
  EXPECT_FALSE(DeleteRegKeyTree(parent.Get(), "a"));  // nothing left to delete
  // The handles of parent and sibling are still open here and do not keep the tree from being
  // deleted.
  EXPECT_TRUE(DeleteRegKeyTree(HKEY_CURRENT_USER, kTestKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTestKey));
}

TEST(DeleteRegKeyTree, UndeletableSubkeysArePassedOver) {
  testsupport::TempMachine machine("nt4");
  // The keys have to be created before the administrative rights are taken away, since they lie
  // under HKLM.
  for (const char* path : {"Software\\T\\a\\b", "Software\\T\\c", "Software\\T\\d"})
    TRegKey key(CreateKey(HKEY_LOCAL_MACHINE, path));
  // Without administrative rights nothing under HKLM can be deleted: every subkey is passed
  // over once and the call ends with false, leaving the tree as it was.
  machine.SetProfileValue("admin", false);
  EXPECT_FALSE(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "Software\\T"));
  for (const char* path : {"Software\\T\\a\\b", "Software\\T\\c", "Software\\T\\d"})
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Platforms, Registry, ::testing::Values("nt4", "win95"));

TEST(CurrentVersionPath, ProgramAndCommonFiles) {
  struct Case {
    const char* profile;
    const char* programFiles;
    const char* commonFiles;
  };
  const Case cases[] = {
      {"win95", "C:\\Program Files", "C:\\Program Files\\Common Files"},
      {"nt4", "C:\\Program Files", "C:\\Program Files\\Common Files"},
      {"nt351", "", ""},
  };
  for (const Case& c : cases) {
    testsupport::TempMachine machine(c.profile);
    EXPECT_EQ(ProgramFilesDirPath(), c.programFiles) << c.profile;
    EXPECT_EQ(CommonFilesDirPath(), c.commonFiles) << c.profile;
    // A value that does not exist gives an empty string, not an error.
    EXPECT_EQ(CurrentVersionPath("NoSuchValue"), "") << c.profile;
  }
}

TEST(CurrentVersionPath, NotAskedWithoutTheNewShell) {
  testsupport::TempMachine machine("nt351");
  TRegKey key(CreateKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion"));
  // With the value in place, the empty result below comes from the missing new shell and not from
  // a missing entry. The length of 6 is five characters and the NUL.
  SetRaw(key.Get(), "ProgramFilesDir", REG_SZ, std::string("C:\\PF\0", 6));
  EXPECT_EQ(ProgramFilesDirPath(), "");
}

}  // namespace
