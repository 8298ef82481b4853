// The registry step: the value types as written, gxOnlyNewValue, the records and their
// order, a key that cannot be created (HKLM without rights on NT, an unsupported root) with
// Ignore and Abort, no cancel check and the gauge.
#include "install/regsettings.h"

#include "common/regkey.h"
#include "installtest.h"
#include "platform/advapi32/registry.h"

namespace {

using namespace install_test;

// Type and bytes of a value; type REG_NONE with "<none>" when it is not there.
struct TValue {
  // A default-constructed TValue stands for an absent value, so `{}` in an expectation means
  // nothing was written.
  win::DWORD Type = win::REG_NONE;
  std::string Data = "<none>";
  friend bool operator==(const TValue& a, const TValue& b) {
    return a.Type == b.Type && a.Data == b.Data;
  }
};

std::ostream& operator<<(std::ostream& out, const TValue& v) {
  return out << v.Type << ":" << U(v.Data);
}

// Any failure to open counts as absent, including a refused access, so a false result alone does
// not prove that the key is missing.
bool KeyExists(win::HKEY root, const std::string& subKey) {
  TRegKey key;
  return key.Open(root, subKey, win::KEY_QUERY_VALUE) == win::ERROR_SUCCESS;
}

// Queries twice: the first call passes no buffer and only learns the size, the second fetches the
// bytes. Failing to open the key or to find the value gives the default TValue.
TValue ReadValue(win::HKEY root, const std::string& subKey, const std::string& name) {
  TValue value;
  TRegKey key;
  if (key.Open(root, subKey, win::KEY_QUERY_VALUE) != win::ERROR_SUCCESS) return value;
  win::DWORD type = 0, size = 0;
  if (win::RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size) != win::ERROR_SUCCESS)
    return value;
  std::string data(size, '\0');
  win::RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<win::BYTE*>(data.data()),
                        &size);
  value.Type = type;
  // Cut to the size the second call reports. A string's terminating NUL is part of the stored data
  // and stays in, so expectations have to spell it out.
  value.Data = data.substr(0, size);
  return value;
}

class RegSettingsTest : public InstallTest {};

TEST_F(RegSettingsTest, WritesEachValueTypeAsStored) {
  using std::string_literals::operator""s;
  const std::string bytes300(300, '\x7F');
  struct Case {
    std::uint8_t type;
    std::string data;
    TValue written;
  };
  // The `s` suffix keeps embedded and trailing NULs, which a plain literal would lose on
  // conversion to std::string. The first number case supplies six bytes and expects only the first
  // four to be stored.
  const Case cases[] = {
      {rdKeyOnly, "ignored", {}},
      {rdText, "{app}\\bin", {win::REG_SZ, "C:\\App\\bin\0"s}},
      {rdExpandText, "%PATH%;{app}", {win::REG_EXPAND_SZ, "%PATH%;C:\\App\0"s}},
      {rdNumber, "\x01\x02\x03\x04\x05\x06"s, {win::REG_DWORD, "\x01\x02\x03\x04"s}},
      // Stored data shorter than 4 bytes: the missing bytes are zero.
      {rdNumber, "\x2A"s, {win::REG_DWORD, "\x2A\0\0\0"s}},
      {rdBytes, bytes300, {win::REG_BINARY, bytes300}},
      {rdBytes, "{app}\0x"s, {win::REG_BINARY, "{app}\0x"s}},  // not expanded
      {9, "unknown type", {}},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so that a value written by an earlier case cannot satisfy a
    // later one.
    StartMachine(win::MachineOptions());
    AddReg(0x80000001, "Software\\Demo\\{app}", "Value", c.type, c.data, 0);
    Form();
    WriteRegistrySettings();
    // {app} is expanded in the subkey for every type, and the key is made even where no value
    // follows, as for rdKeyOnly and the unknown type 9.
    EXPECT_TRUE(KeyExists(win::HKEY_CURRENT_USER, "Software\\Demo\\C:\\App")) << int(c.type);
    EXPECT_EQ(ReadValue(win::HKEY_CURRENT_USER, "Software\\Demo\\C:\\App", "Value"), c.written)
        << int(c.type);
    // One entry advances the gauge by 1000 whether or not it wrote a value.
    EXPECT_EQ(Form().Progress(), 1000);
    EXPECT_EQ(Boxes(), 0);
  }
}

TEST_F(RegSettingsTest, OnlyNewValueKeepsAnExistingDefaultValue) {
  AddReg(0x80000002, "Software\\Demo", "", rdText, "new", gxOnlyNewValue);
  AddReg(0x80000002, "Software\\Demo", "Other", rdText, "new", gxOnlyNewValue);
  {
    win::HKEY key = 0;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, "Software\\Demo", 0, nullptr, 0,
                                   win::KEY_SET_VALUE, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    TRegKey opened(key);
    // The empty name addresses the key's default value. The size 4 is the three letters of "old"
    // plus the terminating NUL.
    ASSERT_EQ(
        win::RegSetValueExA(key, "", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>("old"), 4),
        win::ERROR_SUCCESS);
  }
  Form();
  WriteRegistrySettings();
  EXPECT_EQ(ReadValue(win::HKEY_LOCAL_MACHINE, "Software\\Demo", "").Data, std::string("old", 4));
  EXPECT_EQ(ReadValue(win::HKEY_LOCAL_MACHINE, "Software\\Demo", "Other").Data,
            std::string("new", 4));
}

TEST_F(RegSettingsTest, RecordsKeyThenValueActionsAndNeverChecksForCancel) {
  // A key-only entry writes no value, yet its value flags still produce records 9 and 7, with
  // {app} expanded in the value name too.
  AddReg(0x80000000, "{app}\\Key", "{app}", rdKeyOnly, "",
         gxRemoveKeyLater | gxRemoveEmptyKeyLater | gxRemoveValueLater | gxBlankValueLater);
  AddReg(0x80000001, "Software\\Demo", "", rdText, "x", gxBlankValueLater);
  int checks = 0;
  SetCancelCheckHook([&] { ++checks; });
  Form();
  WriteRegistrySettings();
  // Roots appear in decimal: 2147483648 is 0x80000000. Key records come before value records, and
  // the last one ends in a bare "|" because its value name is empty.
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"6 2147483648 C:\\App\\Key", "8 2147483648 C:\\App\\Key",
                                      "9 2147483648 C:\\App\\Key|C:\\App",
                                      "7 2147483648 C:\\App\\Key|C:\\App",
                                      "7 2147483649 Software\\Demo|"}));
  EXPECT_EQ(checks, 0);
}

// Keys that cannot be created: the prompt names the key; Ignore goes on with the next entry
// and still records the failed one.
TEST_F(RegSettingsTest, AKeyThatCannotBeCreatedIsOfferedAndIgnored) {
  win::MachineOptions options;
  options.admin = false;
  StartMachine(options);
  AddReg(0x80000002, "Software\\Demo", "v", rdText, "x", gxRemoveKeyLater);
  AddReg(0x80000003, "Software\\Users", "v", rdText, "x", gxRemoveKeyLater);  // unsupported
  AddReg(0x80000001, "Software\\Demo", "v", rdText, "x", 0);
  Script("answer ignore 注册表\nanswer ignore 注册表\n");
  Form();
  WriteRegistrySettings();
  // The transcript is matched in its escaped form, so each backslash of the message appears there
  // as two and each line break as \r\n spelled out.
  EXPECT_EQ(
      Boxes(std::string("建立注册表键 HKEY_LOCAL_MACHINE\\\\Software\\\\Demo 出错.\\r\\n\\r\\n") +
            kRetryInstruction),
      1);
  EXPECT_EQ(Boxes("建立注册表键 0x80000003\\\\Software\\\\Users 出错."), 1);
  EXPECT_EQ(Boxes("\"kind\":\"mkExclamation\""), 2);
  EXPECT_FALSE(KeyExists(win::HKEY_LOCAL_MACHINE, "Software\\Demo"));
  EXPECT_FALSE(KeyExists(win::HKEY_USERS, "Software\\Users"));
  EXPECT_EQ(ReadValue(win::HKEY_CURRENT_USER, "Software\\Demo", "v").Data, std::string("x", 2));
  // 2147483650 is 0x80000002. The ignored entry under the unsupported root leaves no record
  // despite its flag, and the third entry has no flag to record.
  EXPECT_EQ(RecordTexts(Form().UndoLog), std::vector<std::string>{"6 2147483650 Software\\Demo"});
}

TEST_F(RegSettingsTest, RetryAndAbortOfAKeyThatCannotBeCreated) {
  win::MachineOptions options;
  options.admin = false;
  StartMachine(options);
  AddReg(0x80000002, "Software\\Demo", "v", rdText, "x", gxRemoveKeyLater);
  // Retry attempts the same key again, which fails again and uses up the second answer; hence two
  // boxes for one entry.
  Script("answer retry 注册表\nanswer abort 注册表\n");
  Form();
  EXPECT_THROW(WriteRegistrySettings(), EAbort);
  EXPECT_EQ(Boxes("HKEY_LOCAL_MACHINE\\\\Software\\\\Demo"), 2);
  // Unlike Ignore, Abort leaves by the exception before the entry's removal record is added.
  EXPECT_TRUE(Form().UndoLog.Records().empty());
}

TEST(RegKeyTitle, NamesTheRootAndTheSubkey) {
  EXPECT_EQ(RegKeyTitle(0x80000000, "A\\B"), "HKEY_CLASSES_ROOT\\A\\B");
  EXPECT_EQ(RegKeyTitle(0x80000001, "A"), "HKEY_CURRENT_USER\\A");
  EXPECT_EQ(RegKeyTitle(0x80000002, "A"), "HKEY_LOCAL_MACHINE\\A");
  // A root outside the three named ones is shown as eight hex digits, zero-padded as with 7 below.
  EXPECT_EQ(RegKeyTitle(0x80000003, "A"), "0x80000003\\A");
  EXPECT_EQ(RegKeyTitle(7, "A"), "0x00000007\\A");
}

}  // namespace
