/*
 * Checks the REGEDIT4 text made from a registry key or from the whole machine. Each test starts
 * with a registry of its own, fills it under HKEY_CURRENT_USER through Set, and then compares the
 * exported text with what is expected. The text must depend only on the contents, not on the order
 * in which they were written, so that two exports can be compared as strings.
 */
#include "platform/advapi32/regexport.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/advapi32/registry.h"
#include "platform/base/lasterror.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

// A new machine (Windows NT 4.0).
class RegExportTest : public ::testing::Test {
 protected:
  // Creates the key path when needed and stores the bytes exactly as given, so a text's closing
  // zero byte has to be part of data. A failed ASSERT here leaves only this helper, not the
  // calling test.
  void Set(const std::string& path, const std::string& name, DWORD type, const std::string& data) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  testsupport::TempMachine machine_;
};

TEST_F(RegExportTest, EveryValueKindInSortedOrder) {
  // The length is needed: built from "\0" alone, the string would be empty.
  const std::string z("\0", 1);
  Set("Software\\Demo", "zeta", REG_SZ, "a \"quoted\" C:\\path" + z);
  Set("Software\\Demo", "", REG_SZ, "default" + z);
  Set("Software\\Demo", "Count", REG_DWORD, std::string("\x2A\x00\x00\x00", 4));
  Set("Software\\Demo", "bin", REG_BINARY, std::string("\x01\xFF", 2));
  Set("Software\\Demo", "exp", REG_EXPAND_SZ, "%a%" + z);
  Set("Software\\Demo", "multi", REG_MULTI_SZ, "a" + z + "b" + z + z);
  Set("Software\\Demo", "lines", REG_SZ, "x\r\ny" + z);       // not a plain text
  Set("Software\\Demo", "\xD6\x5C", REG_SZ, "\xD6\x5C" + z);  // trail byte 0x5C
  // Two bytes are too few for the dword: form, so this value is expected as hex(4) with its raw
  // bytes.
  Set("Software\\Demo\\Sub", "short", REG_DWORD, std::string("\x01\x02", 2));
  Set("Software\\Demo\\alpha", "n", REG_NONE, "");

  // The default value comes first as @, then the names sorted without regard to case (bin, Count,
  // exp), with the 0xD6 name after the ASCII ones. Count's bytes 2A 00 00 00 are little-endian and
  // give 0000002a. In the name D6 5C the 5C is half of a character and is not doubled, unlike the
  // backslash in C:\path.
  const std::string expected =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Demo]\r\n"
      "@=\"default\"\r\n"
      "\"bin\"=hex:01,ff\r\n"
      "\"Count\"=dword:0000002a\r\n"
      "\"exp\"=hex(2):25,61,25,00\r\n"
      "\"lines\"=hex(1):78,0d,0a,79,00\r\n"
      "\"multi\"=hex(7):61,00,62,00,00\r\n"
      "\"zeta\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
      "\"\xD6\x5C\"=\"\xD6\x5C\"\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Demo\\alpha]\r\n"
      "\"n\"=hex(0):\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Demo\\Sub]\r\n"
      "\"short\"=hex(4):01,02\r\n"
      "\r\n";
  // The key is asked for in another case, yet the headings show the stored spelling.
  EXPECT_EQ(ExportRegistryText(HKEY_CURRENT_USER, "software\\DEMO"), expected);
}

TEST_F(RegExportTest, LongBinaryIsContinuedLikeRegedit) {
  Set("S", "b", REG_BINARY, std::string(40, '\xAB'));
  std::string text = ExportRegistryText(HKEY_CURRENT_USER, "S");
  // The prefix takes 8 columns, 23 bytes take 69 and the backslash one: 78. A 24th byte would make
  // it 81.
  std::string line1 = "\"b\"=hex:" + std::string(23 * 3, ' ') + "\\\r\n";
  for (int i = 0; i < 23; ++i)
    line1.replace(8 + 3 * i, 3, "ab,");
  ASSERT_NE(text.find(line1), std::string::npos) << text;
  // Every line stays within 80 columns, and the bytes all come back.
  size_t start = 0, bytes = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    EXPECT_LE(end - start, 80u);
    // The letters "ab" occur nowhere in the text but in the data, so each hit is one byte of the
    // value.
    for (size_t p = text.find("ab", start); p < end; p = text.find("ab", p + 2))
      ++bytes;
    start = end + 2;
  }
  EXPECT_EQ(bytes, 40u);
}

TEST_F(RegExportTest, EqualRegistriesGiveEqualTexts) {
  // The same values set in a different order, one of them deleted and set again.
  const std::string z("\0", 1);
  Set("A", "x", REG_SZ, "1" + z);
  Set("A", "y", REG_SZ, "2" + z);
  std::string first = ExportRegistryText(HKEY_CURRENT_USER, "A");
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Deleting x and setting it again would put it behind y in the order of setting. The export must
  // not show that.
  ASSERT_EQ(RegDeleteValueA(key, "x"), ERROR_SUCCESS);
  RegCloseKey(key);
  Set("A", "x", REG_SZ, "1" + z);
  EXPECT_EQ(ExportRegistryText(HKEY_CURRENT_USER, "A"), first);
}

TEST_F(RegExportTest, WholeMachineAndMissingKey) {
  Set("Software\\U", "v", REG_DWORD, std::string(4, '\0'));
  std::string all = ExportMachineRegistry();
  // rfind with position 0 tests whether the text starts with this heading.
  EXPECT_EQ(all.rfind("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n\r\n", 0), 0u);
  size_t machine = all.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]");
  size_t user = all.find("[HKEY_CURRENT_USER\\Software\\U]\r\n\"v\"=dword:00000000\r\n");
  size_t users = all.find("[HKEY_USERS]");
  EXPECT_NE(machine, std::string::npos);
  EXPECT_LT(machine, user);
  EXPECT_LT(user, users);

  // The marker shows that the error code read below was set by the export itself, not left by an
  // earlier call.
  SetLastError(0xDEADBEEF);
  EXPECT_EQ(ExportRegistryText(HKEY_CURRENT_USER, "Software\\Missing"), "");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
