// The INI step: what each kind of entry writes and records, the retry prompt of a failed
// write with Retry, Ignore and Abort, one cancel check per entry and the gauge.
#include "install/inisettings.h"

#include "installtest.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/profile.h"

namespace {

using namespace install_test;

// The value of the key, or "<none>" when it is not there ("" file: WIN.INI).
std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
  char buffer[256] = {};
  const char* none = "<none>";
  if (file.empty())
    win::GetProfileStringA(section.c_str(), key.c_str(), none, buffer, sizeof buffer);
  else
    win::GetPrivateProfileStringA(section.c_str(), key.c_str(), none, buffer, sizeof buffer,
                                  file.c_str());
  return buffer;
}

class IniSettingsTest : public InstallTest {};

TEST_F(IniSettingsTest, EachEntryWritesAndRecordsAsItsFlagsSay) {
  struct Case {
    const char* file;
    const char* key;
    std::uint8_t flags;
    std::string value;  // what the key holds afterwards
    std::vector<std::string> records;
  };
  const std::uint8_t allLater = nxRemoveKeyLater | nxRemoveSectionLater | nxRemoveEmptySectionLater;
  const Case cases[] = {
      {"{app}\\app.ini",
       "Path",
       nxWriteValue | nxRemoveKeyLater,
       "C:\\App\\bin",
       {"11 0 C:\\App\\app.ini", "4 0 C:\\App\\app.ini|Settings|Path"}},
      // Records in the order section, section if empty, key; a file the write made comes
      // first.
      {"{app}\\app.ini",
       "Path",
       nxWriteValue | allLater,
       "C:\\App\\bin",
       {"11 0 C:\\App\\app.ini", "5 0 C:\\App\\app.ini|Settings", "5 1 C:\\App\\app.ini|Settings",
        "4 0 C:\\App\\app.ini|Settings|Path"}},
      // Without nxWriteValue only the records are made.
      {"{app}\\app.ini", "Path", nxRemoveSectionLater, "<none>", {"5 0 C:\\App\\app.ini|Settings"}},
      // An empty key writes nothing and makes no key record; section records are made.
      {"{app}\\app.ini",
       "",
       nxWriteValue | allLater,
       "<none>",
       {"5 0 C:\\App\\app.ini|Settings", "5 1 C:\\App\\app.ini|Settings"}},
      // An empty file name is WIN.INI; the records keep the empty name.
      {"", "Path", nxWriteValue | nxRemoveKeyLater, "C:\\App\\bin", {"4 0 |Settings|Path"}},
      // An existing key is kept with nxOnlyNewKey, even when its value is empty.
      {"{app}\\old.ini", "Empty", nxWriteValue | nxOnlyNewKey, "", {}},
      {"{app}\\old.ini", "Empty", nxWriteValue, "C:\\App\\bin", {}},
  };
  for (const Case& c : cases) {
    StartMachine(win::MachineOptions());
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
    machine_->WriteHostFile("C:\\App\\old.ini", "[Settings]\r\nEmpty=\r\n");
    AddIni(c.file, "Settings", c.key, "{app}\\bin", c.flags);
    Form();  // the gauge counts the INI step
    WriteIniSettings();
    const std::string file = *c.file ? "C:\\App\\" + std::string(c.file + 6) : "";
    if (*c.key) {
      EXPECT_EQ(IniValue(file, "Settings", c.key), c.value) << c.file << " " << c.key;
    }
    EXPECT_EQ(RecordTexts(Form().UndoLog), c.records) << c.file << " " << int(c.flags);
    EXPECT_EQ(Form().Progress(), 1000);
    EXPECT_EQ(Boxes(), 0);
  }
}

TEST_F(IniSettingsTest, ChecksForCancelAfterEachEntry) {
  AddIni("C:\\a.ini", "S", "k1", "1", nxWriteValue);
  AddIni("C:\\a.ini", "S", "k2", "2", nxWriteValue);
  AddIni("C:\\a.ini", "S", "k3", "3", 0);
  std::vector<std::string> seen;
  SetCancelCheckHook([&] { seen.push_back(IniValue("C:\\a.ini", "S", "k2")); });
  Form();
  WriteIniSettings();
  EXPECT_EQ(seen, (std::vector<std::string>{"<none>", "2", "2"}));
}

// A read-only INI file refuses the write: the prompt names the file; Retry writes again,
// Ignore skips the value but keeps its records, Abort raises the silent abort.
class IniRetryTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    machine_->WriteHostFile("C:\\ro.ini", "[S]\r\n");
    ASSERT_TRUE(win::SetFileAttributesA("C:\\ro.ini", win::FILE_ATTRIBUTE_READONLY));
    AddIni("C:\\ro.ini", "S", "k", "v", nxWriteValue | nxRemoveKeyLater);
    AddIni("C:\\ok.ini", "S", "k", "v", nxWriteValue);
    Form();
  }
  static std::string Prompt() {
    return std::string("在INI文件 C:\\\\ro.ini 建立项目时发生错误。\\r\\n\\r\\n") +
           kRetryInstruction;
  }
};

TEST_F(IniRetryTest, RetryThenIgnoreSkipsTheValueAndKeepsItsRecords) {
  Script("answer retry INI\nanswer ignore INI\n");
  WriteIniSettings();
  EXPECT_EQ(Boxes(Prompt()), 2);
  EXPECT_EQ(Boxes("\"kind\":\"mkExclamation\",\"icon\":\"exclamation\""), 2);
  EXPECT_EQ(Boxes("\"buttons\":\"abortretryignore\""), 2);
  EXPECT_EQ(IniValue("C:\\ro.ini", "S", "k"), "<none>");
  EXPECT_EQ(IniValue("C:\\ok.ini", "S", "k"), "v");
  // ok.ini is made by its write, so it is recorded too.
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"4 0 C:\\ro.ini|S|k", "11 0 C:\\ok.ini"}));
}

TEST_F(IniSettingsTest, RetryWritesAgain) {
  machine_->WriteHostFile("C:\\flaky.ini", "[S]\r\n");
  AddIni("C:\\flaky.ini", "S", "k", "v", nxWriteValue);
  Form();
  win::InjectFault(win::FaultPoint::WriteFile, 1, win::ERROR_DISK_FULL);
  Script("answer retry INI\n");
  WriteIniSettings();
  EXPECT_EQ(Boxes("C:\\\\flaky.ini"), 1);
  EXPECT_EQ(IniValue("C:\\flaky.ini", "S", "k"), "v");
}

TEST_F(IniRetryTest, AbortRaisesTheSilentAbortBeforeTheRecords) {
  Script("answer abort INI\n");
  EXPECT_THROW(WriteIniSettings(), EAbort);
  EXPECT_EQ(Boxes(Prompt()), 1);
  EXPECT_TRUE(Form().UndoLog.Records().empty());
  EXPECT_EQ(IniValue("C:\\ok.ini", "S", "k"), "<none>");
}

}  // namespace
