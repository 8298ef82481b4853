// Replacement at the next start: WININIT.INI on the Windows 95 family byte for byte, and the
// pending operations of Windows NT.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/exception.h"
#include "common/platformfunc.h"
#include "platform/advapi32/registry.h"
#include "platform/base/codepage.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/moveex.h"
#include "support/instfunc.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempMachine;

// Passing false for admin gives the account without administrative rights that the failure case at
// the end needs.
win::MachineOptions Profile(const char* name, bool admin = true) {
  win::MachineOptions options;
  options.profile = name;
  options.admin = admin;
  return options;
}

// Starts each test on a fresh win95 machine holding X.DLL with the text "old" and its replacement
// QZ-1.TMP with "new". No WININIT.INI is written here, so a test that needs one to exist writes it
// before it calls Schedule().
class Wininit : public ::testing::Test {
 protected:
  Wininit() : machine_(Profile("win95")) {
    InitNewShellFlag();
    machine_.WriteHostFile("C:\\WINDOWS\\SYSTEM\\X.DLL", "old");
    machine_.WriteHostFile("C:\\WINDOWS\\SYSTEM\\QZ-1.TMP", "new");
  }
  // Gives "" for a missing file as well as for an empty one, since a stream that failed to open
  // yields no text.
  std::string Ini() { return machine_.ReadHostFile("C:\\WINDOWS\\WININIT.INI"); }
  // No scratch file is left in the Windows directory.
  void ExpectNoScratch() {
    // rfind with position 0 can match only at the start of the name, so 0 means "begins with qz-".
    // The iteration does not enter subfolders, so the fixture's own QZ-1.TMP in SYSTEM is not
    // looked at.
    for (const auto& e : std::filesystem::directory_iterator(machine_.Host("C:\\WINDOWS")))
      EXPECT_NE(e.path().filename().string().rfind("qz-", 0), 0u) << e.path();
  }
  void Schedule() {
    ScheduleReplaceAtRestart("C:\\WINDOWS\\SYSTEM\\QZ-1.TMP", "C:\\WINDOWS\\SYSTEM\\X.DLL");
  }

  TempMachine machine_;
};

// The destination stands on the left and the source on the right, the reverse of the argument
// order of ScheduleReplaceAtRestart.
const char* const kEntry = "C:\\WINDOWS\\SYSTEM\\X.DLL=C:\\WINDOWS\\SYSTEM\\QZ-1.TMP\r\n";

TEST_F(Wininit, ExistingFilesGetTheirEntryByteForByte) {
  // A std::string, so that the literals in the table below can be joined to it with +.
  const std::string e = kEntry;
  // The entry goes to the end of the rename section, directly before the next header: in the
  // second case it follows the blank line and precedes [Other]. Section names match in any case
  // and keep their spelling. Lone LFs become CRLF, and a last line without an end gets one before
  // the entry is added, so "A=B" becomes "A=B\r\n" plus the entry. Where no line counts as the
  // section's header, a new [rename] is appended at the end of the file.
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"empty file", "", "[rename]\r\n" + e},
      {"rename section followed by another", "[rename]\r\nA.DLL=B.TMP\r\n\r\n[Other]\r\nk=v\r\n",
       "[rename]\r\nA.DLL=B.TMP\r\n\r\n" + e + "[Other]\r\nk=v\r\n"},
      {"rename section last, LF line ends", "[x]\n[Rename]\nA=B", "[x]\r\n[Rename]\r\nA=B\r\n" + e},
      {"capitals", "[RENAME]\r\n[y]\r\n", "[RENAME]\r\n" + e + "[y]\r\n"},
      {"header with leading blanks is not the rename section", "  [rename]\r\nA=B\r\n",
       "  [rename]\r\nA=B\r\n[rename]\r\n" + e},
      {"header with trailing text is not the rename section", "[rename] ;x\r\n",
       "[rename] ;x\r\n[rename]\r\n" + e},
      {"indented header ends the section", "[rename]\r\nA=B\r\n  [z]\r\nq\r\n",
       "[rename]\r\nA=B\r\n" + e + "  [z]\r\nq\r\n"},
      {"other section only", "; comment\r\n[boot]\r\nshell=x\r\n",
       "; comment\r\n[boot]\r\nshell=x\r\n[rename]\r\n" + e},
  };
  for (const auto& c : cases) {
    // Overwrites the result of the case before, so that entries do not add up from one case to the
    // next.
    machine_.WriteHostFile("C:\\WINDOWS\\WININIT.INI", c.before);
    Schedule();
    EXPECT_EQ(Ini(), c.after) << c.name;
    ExpectNoScratch();
  }
}

TEST_F(Wininit, MissingFileIsCreatedWithTwoLines) {
  Schedule();
  EXPECT_EQ(Ini(), std::string("[rename]\r\n") + kEntry);
}

// An empty destination asks for deletion, which the file expresses as NUL on the left. The source
// is written in its 8.3 form: "Long Folder" becomes LONGFO~1 and "Long File Name.tmp" becomes
// LONGFI~1.TMP.
TEST_F(Wininit, DeletionWritesNulAndLongNamesAreShortened) {
  // The folder has to be made first, because WriteHostFile opens a stream and creates no folders.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Long Folder", nullptr));
  machine_.WriteHostFile("C:\\Long Folder\\Long File Name.tmp", "x");
  ScheduleReplaceAtRestart("C:\\Long Folder\\Long File Name.tmp", "");
  EXPECT_EQ(Ini(), "[rename]\r\nNUL=C:\\LONGFO~1\\LONGFI~1.TMP\r\n");
}

TEST_F(Wininit, LockedFileRaisesAndLeavesEverythingAsItWas) {
  machine_.WriteHostFile("C:\\WINDOWS\\WININIT.INI", "[rename]\r\n");
  // Share mode 0 refuses other opens through the Win32 calls for as long as this handle is open.
  win::HANDLE lock = win::CreateFileA("C:\\WINDOWS\\WININIT.INI", win::GENERIC_READ, 0, nullptr,
                                      win::OPEN_EXISTING, 0, 0);
  ASSERT_NE(lock, win::INVALID_HANDLE_VALUE);
  EXPECT_THROW(Schedule(), EInOutError);
  win::CloseHandle(lock);
  EXPECT_EQ(Ini(), "[rename]\r\n");
  ExpectNoScratch();
}

// Neither source file is created here: the operations are recorded by name, and the names keep
// their long form and their case, unlike the entries in WININIT.INI.
TEST(PendingRenames, WindowsNtRecordsTheOperationsInOrder) {
  TempMachine machine(Profile("nt4"));
  InitNewShellFlag();
  ScheduleReplaceAtRestart("C:\\WINNT\\system32\\qz-1.tmp", "C:\\WINNT\\system32\\x.dll");
  ScheduleReplaceAtRestart("C:\\WINNT\\qz-2.tmp", "");
  const auto ops = win::PendingFileRenames();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].source, "C:\\WINNT\\system32\\qz-1.tmp");
  EXPECT_EQ(ops[0].destination, "C:\\WINNT\\system32\\x.dll");
  EXPECT_TRUE(ops[0].replaceExisting);
  EXPECT_EQ(ops[1].source, "C:\\WINNT\\qz-2.tmp");
  EXPECT_EQ(ops[1].destination, "");

  // The value as Windows NT keeps it.
  win::HKEY key = 0;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, win::kSessionManagerKey, 0,
                               win::KEY_QUERY_VALUE, &key),
            win::ERROR_SUCCESS);
  char data[512];
  // size goes in as the room in data and comes back as the number of bytes stored, which the
  // comparison below relies on.
  win::DWORD size = sizeof(data), type = 0;
  ASSERT_EQ(win::RegQueryValueExA(key, win::kPendingRenamesValue, nullptr, &type,
                                  reinterpret_cast<win::BYTE*>(data), &size),
            win::ERROR_SUCCESS);
  win::RegCloseKey(key);
  EXPECT_EQ(type, win::REG_MULTI_SZ);
  // Each operation is a source and a destination string, and the "!" before a destination marks
  // that an existing file is replaced. The bytes add up as 31 + 29 for the first pair, 22 for the
  // second source, one NUL for its empty destination and one that ends the list: 84. The length is
  // given because a string made from the bare literal would stop at the first NUL.
  const std::string expected(
      "\\??\\C:\\WINNT\\system32\\qz-1.tmp\0!\\??\\C:\\WINNT\\system32\\x.dll\0"
      "\\??\\C:\\WINNT\\qz-2.tmp\0\0\0",
      size_t(84));
  EXPECT_EQ(std::string(data, size), expected);
}

TEST(PendingRenames, WithoutAdministrativeRightsMoveFileExFails) {
  TempMachine machine(Profile("nt4", false));
  InitNewShellFlag();
  // Caught by hand rather than with EXPECT_THROW because the message is compared too. FAIL()
  // returns from the test and throws nothing that the handler could take for the expected error.
  try {
    ScheduleReplaceAtRestart("C:\\a.tmp", "C:\\b.dll");
    FAIL() << "no error";
  } catch (const Exception& e) {
    // Code 5 is ERROR_ACCESS_DENIED. The literal is UTF-8 while the message is in the ANSI code
    // page, hence the conversion.
    EXPECT_EQ(e.Message(), win::Utf8ToAnsi("MoveFileEx 失败。代码 5"));
  }
  // The refused call must not leave a half-recorded operation behind.
  EXPECT_TRUE(win::PendingFileRenames().empty());
}

}  // namespace
