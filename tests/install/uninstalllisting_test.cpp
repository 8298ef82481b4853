// The uninstall registration: the entry's numbering with and without
// hoReplaceUninstallEntry, HKLM or HKCU by the user's rights, the two values, the record,
// the old shell, and the product key that cannot be created.
#include "install/uninstalllisting.h"

#include <set>

#include "common/regkey.h"
#include "installtest.h"
#include "platform/advapi32/registry.h"

namespace {

using namespace install_test;

class UninstallListingTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    Form().Run.UninstallerPath = "C:\\App\\unins000.exe";
  }

  static std::string EntryPath(int n) {
    return std::string(kUninstallListKey) + "\\" + ListingKeyName(n);
  }

  // Makes entry n with a marker value.
  static void MakeEntry(win::HKEY root, int n) {
    win::HKEY key = 0;
    ASSERT_EQ(win::RegCreateKeyExA(root, EntryPath(n) + "\\Sub", 0, nullptr, 0, win::KEY_SET_VALUE,
                                   nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    win::RegCloseKey(key);
  }

  static bool EntryExists(win::HKEY root, int n) {
    TRegKey key;
    return key.Open(root, EntryPath(n), win::KEY_QUERY_VALUE) == win::ERROR_SUCCESS;
  }
  static bool EntryHasSubkey(win::HKEY root, int n) {
    TRegKey key;
    return key.Open(root, EntryPath(n) + "\\Sub", win::KEY_QUERY_VALUE) == win::ERROR_SUCCESS;
  }

  static std::string StringValue(win::HKEY root, int n, const std::string& name) {
    TRegKey key;
    if (key.Open(root, EntryPath(n), win::KEY_QUERY_VALUE) != win::ERROR_SUCCESS) return "<none>";
    win::DWORD type = 0, size = 0;
    if (win::RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size) !=
        win::ERROR_SUCCESS)
      return "<none>";
    std::string data(size, '\0');
    win::RegQueryValueExA(key.Get(), name, nullptr, &type,
                          reinterpret_cast<win::BYTE*>(data.data()), &size);
    EXPECT_EQ(type, win::REG_SZ);
    EXPECT_EQ(data.back(), '\0');  // stored with its zero byte
    return data.substr(0, size - 1);
  }
};

TEST_F(UninstallListingTest, TakesTheNextFreeNumberOrReplacesTheRun) {
  struct Case {
    std::set<int> existing;
    bool replace;
    int written;
    std::set<int> after;  // the entries there afterwards (the written one included)
  };
  const Case cases[] = {
      {{}, false, 1, {1}},
      {{1, 2}, false, 3, {1, 2, 3}},
      {{1, 2}, true, 1, {1}},  // both deleted, 1 written anew
      {{1, 3}, false, 2, {1, 2, 3}},
      {{1, 3}, true, 1, {1, 3}},  // only 1 is deleted and reused; 3 stays
  };
  for (const Case& c : cases) {
    StartMachine(win::MachineOptions());
    Form().Run.UninstallerPath = "C:\\App\\unins000.exe";
    if (c.replace) SetupState().SetupHeader.Options |= hoReplaceUninstallEntry;
    for (int n : c.existing)
      MakeEntry(win::HKEY_LOCAL_MACHINE, n);
    EXPECT_TRUE(AddUninstallListing());
    for (int n = 1; n <= 4; ++n)
      EXPECT_EQ(EntryExists(win::HKEY_LOCAL_MACHINE, n), c.after.count(n) == 1)
          << n << (c.replace ? " replace" : "");
    // The written entry is new: no subkey of an earlier one survives in it.
    EXPECT_FALSE(c.replace && EntryHasSubkey(win::HKEY_LOCAL_MACHINE, c.written));
    EXPECT_EQ(StringValue(win::HKEY_LOCAL_MACHINE, c.written, "DisplayName"),
              SetupState().SetupHeader.ProductTitle);
    EXPECT_EQ(RecordTexts(Form().UndoLog),
              std::vector<std::string>{"6 2147483650 " + U(EntryPath(c.written))});
  }
}

TEST_F(UninstallListingTest, GoesUnderTheCurrentUserWithoutAdministrativeRightsAndMakesItsListKey) {
  win::MachineOptions options;
  options.admin = false;
  StartMachine(options);
  Form().Run.UninstallerPath = "C:\\App\\unins000.exe";
  EXPECT_TRUE(AddUninstallListing());
  EXPECT_TRUE(EntryExists(win::HKEY_CURRENT_USER, 1));
  EXPECT_FALSE(EntryExists(win::HKEY_LOCAL_MACHINE, 1));
  // The user's list key did not exist: it is made and recorded for removal when empty,
  // before the entry, so that a replay removes the entry first.
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"8 2147483649 " + std::string(kUninstallListKey),
                                      "6 2147483649 " + U(EntryPath(1))}));
  Form().UndoLog.Replay(false);
  TRegKey listKey;
  EXPECT_NE(listKey.Open(win::HKEY_CURRENT_USER, kUninstallListKey, win::KEY_QUERY_VALUE),
            win::ERROR_SUCCESS);
}

TEST_F(UninstallListingTest, QuotesAnUninstallerPathWithASpace) {
  const struct {
    const char* path;
    const char* stored;
  } cases[] = {
      {"C:\\App\\unins000.exe", "C:\\App\\unins000.exe"},
      {"C:\\Program Files\\App\\unins000.exe", "\"C:\\Program Files\\App\\unins000.exe\""},
  };
  for (const auto& c : cases) {
    StartMachine(win::MachineOptions());
    Form().Run.UninstallerPath = c.path;
    EXPECT_TRUE(AddUninstallListing());
    EXPECT_EQ(StringValue(win::HKEY_LOCAL_MACHINE, 1, "UninstallString"), c.stored);
  }
}

TEST_F(UninstallListingTest, TheOldShellHasNoListing) {
  win::MachineOptions options;
  options.profile = "nt351";
  StartMachine(options);
  const std::string before = Snapshot();
  EXPECT_FALSE(AddUninstallListing());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Form().UndoLog.Records().empty());
}

TEST_F(UninstallListingTest, AProductKeyThatCannotBeCreatedEndsTheInstallation) {
  // A key name longer than the registry allows.
  SetupState().SetupHeader.ProductTitle = std::string(300, 'P');
  try {
    AddUninstallListing();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U(e.what()), "建立注册表键 HKEY_LOCAL_MACHINE\\" + EntryPath(1) + " 出错");
  }
  EXPECT_TRUE(Form().UndoLog.Records().empty());
}

TEST(ListingKeyName, IsTheTitleAndTheNumber) {
  SetupState().SetupHeader.ProductTitle = "Demo 1.0";
  EXPECT_EQ(ListingKeyName(1), "Demo 1.0_qz1");
  EXPECT_EQ(ListingKeyName(12), "Demo 1.0_qz12");
  SetupState() = TSetupState();
}

}  // namespace
