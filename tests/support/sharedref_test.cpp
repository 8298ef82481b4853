// Shared file reference counts in their three value forms.
#include <gtest/gtest.h>

#include "common/exception.h"
#include "common/regkey.h"
#include "platform/base/codepage.h"
#include "support/instfunc.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;

// The full path of the file serves as the name of its registry value.
const char* const kFile = "C:\\WINNT\\system32\\shared.dll";

// Set() plants a raw value of a chosen type and Get() reads back type and bytes, so the tests can
// check the stored form as well as the number.
class SharedRefTest : public MachineTest {
 protected:
  // Creates the key when it is missing. A failed ASSERT leaves this helper but not the calling
  // test, which then goes on and fails at its own checks.
  void Set(win::DWORD type, const std::string& bytes) {
    win::HKEY key = 0;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0,
                                   win::KEY_SET_VALUE, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    TRegKey closer(key);
    ASSERT_EQ(
        win::RegSetValueExA(key, kFile, 0, type, reinterpret_cast<const win::BYTE*>(bytes.data()),
                            static_cast<win::DWORD>(bytes.size())),
        win::ERROR_SUCCESS);
  }
  // The stored value's type and bytes; type REG_NONE with no bytes when it is missing.
  std::pair<win::DWORD, std::string> Get() {
    TRegKey key;
    if (key.Open(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, win::KEY_QUERY_VALUE) !=
        win::ERROR_SUCCESS)
      return {win::REG_NONE, ""};
    win::DWORD type = 0;
    // Room for the short values used here. A value beyond 64 bytes would make the query fail and
    // look like a missing one.
    win::BYTE data[64];
    win::DWORD size = sizeof(data);
    if (win::RegQueryValueExA(key.Get(), kFile, nullptr, &type, data, &size) != win::ERROR_SUCCESS)
      return {win::REG_NONE, ""};
    return {type, std::string(reinterpret_cast<char*>(data), size)};
  }
  // Lowest byte first, as a REG_DWORD is stored: 257 gives 01 01 00 00.
  static std::string Dword(std::uint32_t n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
  }
  // The closing NUL is part of the stored data of a string value, so it has to be in the expected
  // bytes too.
  static std::string Sz(const char* text) { return std::string(text) + '\0'; }
};

// The flag tells whether the file was there before. It matters only while there is no count yet:
// the second call finds 1 and gives 2, not 3, although it passes true.
TEST_F(SharedRefTest, AddCreatesADwordCountingAnExistingFileAsUsedOnce) {
  AddSharedFileRef(kFile, false);
  EXPECT_EQ(Get(), std::make_pair(win::REG_DWORD, Dword(1)));
  AddSharedFileRef(kFile, true);
  EXPECT_EQ(Get(), std::make_pair(win::REG_DWORD, Dword(2)));

  // Starts again from nothing. Now the existing file counts as one use and the new reference as
  // another, which gives 2 at once.
  win::RegDeleteKeyA(win::HKEY_LOCAL_MACHINE, kSharedDllsKey);
  AddSharedFileRef(kFile, true);
  EXPECT_EQ(Get(), std::make_pair(win::REG_DWORD, Dword(2)));
}

TEST_F(SharedRefTest, AddKeepsTheFormItFound) {
  // A readable count is raised in its own type; otherwise a new REG_DWORD replaces it. Text may
  // have leading blanks: " 12" becomes "13". Binary data of one to four bytes is read lowest byte
  // first and written back as four, so 00 01 is 256 and becomes 257, while five bytes are not
  // read. 0xFFFFFFFF is negative as a signed number and counts as 0, giving 1. REG_EXPAND_SZ is
  // not among the accepted forms, so its "7" is ignored and the existing file leads to 2.
  const struct {
    win::DWORD type;
    std::string before;
    bool existed;
    win::DWORD afterType;
    std::string after;
  } cases[] = {
      {win::REG_SZ, Sz("3"), false, win::REG_SZ, Sz("4")},
      {win::REG_SZ, Sz(" 12"), false, win::REG_SZ, Sz("13")},
      {win::REG_SZ, Sz("-5"), true, win::REG_SZ, Sz("2")},  // negative counts as 0
      {win::REG_SZ, Sz("abc"), false, win::REG_DWORD, Dword(1)},
      {win::REG_BINARY, std::string("\x05", 1), false, win::REG_BINARY, Dword(6)},
      {win::REG_BINARY, std::string("\x00\x01", 2), false, win::REG_BINARY, Dword(257)},
      {win::REG_BINARY, Dword(0), true, win::REG_BINARY, Dword(2)},
      {win::REG_BINARY, std::string(5, '\1'), false, win::REG_DWORD, Dword(1)},
      {win::REG_DWORD, Dword(9), false, win::REG_DWORD, Dword(10)},
      {win::REG_DWORD, Dword(0xFFFFFFFF), false, win::REG_DWORD, Dword(1)},
      {win::REG_EXPAND_SZ, Sz("7"), true, win::REG_DWORD, Dword(2)},
  };
  for (const auto& c : cases) {
    Set(c.type, c.before);
    AddSharedFileRef(kFile, c.existed);
    EXPECT_EQ(Get(), std::make_pair(c.afterType, c.after)) << c.type << " " << c.before;
  }
}

TEST_F(SharedRefTest, ReleaseCountsDownAndDeletesAtZero) {
  // The result is true when no reference is left, and the value is then gone: 1, 0 and the
  // negative 0x80000000 all end that way. A value that cannot be read must not lead to a deletion,
  // so it ends as a REG_DWORD of 1 with the result false. That covers the empty binary value and
  // also REG_EXPAND_SZ "1", whose text would otherwise have meant the last use.
  const struct {
    win::DWORD type;
    std::string before;
    bool released;
    win::DWORD afterType;
    std::string after;
  } cases[] = {
      {win::REG_DWORD, Dword(1), true, win::REG_NONE, ""},
      {win::REG_DWORD, Dword(0), true, win::REG_NONE, ""},
      {win::REG_DWORD, Dword(0x80000000), true, win::REG_NONE, ""},
      {win::REG_DWORD, Dword(5), false, win::REG_DWORD, Dword(4)},
      {win::REG_SZ, Sz("3"), false, win::REG_SZ, Sz("2")},
      {win::REG_SZ, Sz("1"), true, win::REG_NONE, ""},
      {win::REG_SZ, Sz("x"), false, win::REG_DWORD, Dword(1)},  // unreadable counts as 2
      {win::REG_BINARY, std::string("\x03", 1), false, win::REG_BINARY, Dword(2)},
      {win::REG_BINARY, std::string(), false, win::REG_DWORD, Dword(1)},
      {win::REG_EXPAND_SZ, Sz("1"), false, win::REG_DWORD, Dword(1)},
  };
  for (const auto& c : cases) {
    Set(c.type, c.before);
    EXPECT_EQ(ReleaseSharedFileRef(kFile), c.released) << c.type << " " << c.before;
    EXPECT_EQ(Get(), std::make_pair(c.afterType, c.after)) << c.type << " " << c.before;
  }
}

// A missing value is treated differently from an unreadable one: no count is made up and no value
// is written.
TEST_F(SharedRefTest, ReleaseOfAMissingValueChangesNothing) {
  EXPECT_FALSE(ReleaseSharedFileRef(kFile));
  EXPECT_EQ(Get().first, win::REG_NONE);
}

TEST(SharedRefRights, KeyThatCannotBeOpenedRaises) {
  win::MachineOptions options;
  options.admin = false;
  testsupport::TempMachine machine(options);
  win::RegDeleteKeyA(win::HKEY_LOCAL_MACHINE, kSharedDllsKey);  // fails without rights too
  try {
    AddSharedFileRef(kFile, false);
    // Without rights, the key of a fresh NT 4.0 machine exists but cannot be opened for set.
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The two Chinese parts are converted to the ANSI code page one by one and the key's name is
    // joined in between as it is.
    EXPECT_EQ(e.Message(), win::Utf8ToAnsi("打开注册表键 HKEY_LOCAL_MACHINE\\") + kSharedDllsKey +
                               win::Utf8ToAnsi(" 出错"));
  }
  // Releasing raises too, instead of returning false, so a refused key cannot be mistaken for a
  // missing value.
  EXPECT_THROW(ReleaseSharedFileRef(kFile), Exception);
}

}  // namespace
