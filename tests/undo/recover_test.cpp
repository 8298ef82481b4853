// Recovering an interrupted installation from its journal: the intents of changes that never
// happened do nothing, what was made goes, what existed stays; entries undone before the
// kill are not undone again; qz-*.tmp files of the run that a lost tail would not name go.
#include "undo/recover.h"

#include <gtest/gtest.h>

#include "automation/driver.h"
#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/files.h"
#include "platform/machine/installjournal.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"
#include "undo/journal.h"
#include "undo/undolog.h"

namespace {

constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

bool Exists(const std::string& path) {
  return win::GetFileAttributesA(path) != win::INVALID_FILE_ATTRIBUTES;
}

bool KeyExists(win::HKEY root, const std::string& key) {
  win::HKEY k = 0;
  if (win::RegOpenKeyExA(root, key, 0, win::KEY_QUERY_VALUE, &k) != win::ERROR_SUCCESS)
    return false;
  win::RegCloseKey(k);
  return true;
}

void MakeKey(win::HKEY root, const std::string& key) {
  win::HKEY k = 0;
  ASSERT_EQ(
      win::RegCreateKeyExA(root, key, 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &k, nullptr),
      win::ERROR_SUCCESS);
  win::RegCloseKey(k);
}

void SetCount(const std::string& file, win::DWORD count) {
  win::HKEY k = 0;
  ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0,
                                 win::KEY_ALL_ACCESS, nullptr, &k, nullptr),
            win::ERROR_SUCCESS);
  win::RegSetValueExA(k, file, 0, win::REG_DWORD, reinterpret_cast<const win::BYTE*>(&count), 4);
  win::RegCloseKey(k);
}

win::DWORD Count(const std::string& file) {
  win::HKEY k = 0;
  win::DWORD count = 0, size = 4, type = 0;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kSharedDlls, 0, win::KEY_QUERY_VALUE, &k) !=
      win::ERROR_SUCCESS)
    return 0;
  win::RegQueryValueExA(k, file, nullptr, &type, reinterpret_cast<win::BYTE*>(&count), &size);
  win::RegCloseKey(k);
  return count;
}

class RecoverTest : public testsupport::MachineTest {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    automation::StartScript("");  // a box nobody expects is answered
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
  }
  void TearDown() override { automation::StopScript(); }
  void File(const std::string& path) { machine_.WriteHostFile(path, "x"); }
};

// A journal as a setup killed in its file step leaves it (the journal object goes without
// End, as the process would).
TEST_F(RecoverTest, IntentsOfChangesNeverMadeDoNothingAndWhatExistedStays) {
  File("C:\\App\\old.txt");  // existed before; overwritten by the installation
  {
    TUndoChanges log;
    TUndoJournal journal;
    journal.Begin(log, "App");
    journal.Intent(ukRemovePath, {"C:\\App\\new"}, pfIsDir);
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App\\new", nullptr));
    log.AddChange(ukRemovePath, {"C:\\App\\new"}, pfIsDir);
    journal.Intent(ukRemovePath, {"C:\\App\\never"}, pfIsDir);  // killed before it was made
    journal.Intent(ukRemoveFile, {"C:\\App\\new\\qz-00001.tmp"}, 0);
    journal.Intent(ukRemoveFile, {"C:\\App\\new\\a.txt"}, 0);
    File("C:\\App\\new\\qz-00001.tmp");
    File("C:\\App\\new\\a.txt");  // renamed into place, killed before its record
    log.AddChange(ukRemoveFile, {"C:\\App\\old.txt", ""}, ffExisted);
    journal.Intent(ukRemoveRegKey, {"Software\\Never"}, 0x80000001u);
    journal.Intent(ukRemoveRegKey, {"Software\\Made"}, 0x80000001u);
    MakeKey(win::HKEY_CURRENT_USER, "Software\\Made");
  }
  win::JournalHeader header;
  ASSERT_TRUE(win::InterruptedInstallPending(header));

  const TRecovery recovery = RecoverInterruptedInstall();
  EXPECT_TRUE(recovery.Found);
  EXPECT_TRUE(recovery.Complete);
  EXPECT_EQ(recovery.Product, "App");
  EXPECT_EQ(recovery.Undone, 8u);
  EXPECT_FALSE(Exists("C:\\App\\new"));
  EXPECT_FALSE(Exists("C:\\App\\never"));
  EXPECT_TRUE(Exists("C:\\App\\old.txt"));
  EXPECT_TRUE(Exists("C:\\App"));  // named nowhere: it was there before
  EXPECT_FALSE(KeyExists(win::HKEY_CURRENT_USER, "Software\\Made"));
  EXPECT_TRUE(KeyExists(win::HKEY_CURRENT_USER, "Software"));
  EXPECT_FALSE(host::Exists(win::InstallJournalPath()));
  EXPECT_FALSE(RecoverInterruptedInstall().Found);
}

// A kill during the rollback: what the rollback undid is marked in the journal and not undone
// again, so a shared count is released once per record.
TEST_F(RecoverTest, EntriesUndoneBeforeTheKillAreNotUndoneAgain) {
  SetCount("C:\\App\\x.dll", 5);
  {
    TUndoChanges log;
    TUndoJournal journal;
    journal.Begin(log, "App");
    log.AddChange(ukReleaseSharedFile, {"C:\\App\\x.dll"}, 0);
    log.AddChange(ukReleaseSharedFile, {"C:\\App\\x.dll"}, 0);
    // The rollback undoes the newest record, then the process is killed.
    SetCount("C:\\App\\x.dll", 4);
    journal.RecordUndone(log.Records().back(), true);
  }
  EXPECT_TRUE(RecoverInterruptedInstall().Complete);
  EXPECT_EQ(Count("C:\\App\\x.dll"), 3u);
}

// After a power loss the intent of a temporary file may be lost with the journal's tail:
// qz-*.tmp files made since the installation began in a folder the journal names go; older
// ones (another run's) and those of other folders stay.
TEST_F(RecoverTest, TemporaryFilesOfTheRunGoWithoutTheirIntents) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Other", nullptr));
  const win::HANDLE old = win::CreateFileA("C:\\App\\qz-OLD00.tmp", win::GENERIC_WRITE, 0, nullptr,
                                           win::CREATE_NEW, win::FILE_ATTRIBUTE_NORMAL, 0);
  ASSERT_NE(old, win::INVALID_HANDLE_VALUE);
  const win::FILETIME year2001{0, 0x01C07385u};
  ASSERT_TRUE(win::SetFileTime(old, &year2001, nullptr, &year2001));
  win::CloseHandle(old);
  {
    TUndoChanges log;
    TUndoJournal journal;
    journal.Begin(log, "App");
    log.AddChange(ukRemoveFile, {"C:\\App\\a.txt", ""}, 0);
  }
  File("C:\\App\\qz-NEW00.tmp");
  File("C:\\Other\\qz-NEW01.tmp");
  const TRecovery recovery = RecoverInterruptedInstall();
  EXPECT_TRUE(recovery.Complete);
  EXPECT_EQ(recovery.TempFiles, 1u);
  EXPECT_FALSE(Exists("C:\\App\\qz-NEW00.tmp"));
  EXPECT_TRUE(Exists("C:\\App\\qz-OLD00.tmp"));
  EXPECT_TRUE(Exists("C:\\Other\\qz-NEW01.tmp"));
}

// A kill while an existing file is replaced: moved aside and its replacement not yet in place,
// the old file comes back; replaced but the old copy not yet deleted, the copy goes; not yet
// moved, nothing happens.
TEST_F(RecoverTest, AFileMovedAsideComesBackUnlessItsReplacementTookItsPlace) {
  machine_.WriteHostFile("C:\\App\\a.txt", "old a");
  machine_.WriteHostFile("C:\\App\\b.txt", "new b");
  machine_.WriteHostFile("C:\\App\\c.txt", "old c");
  {
    TUndoChanges log;
    TUndoJournal journal;
    journal.Begin(log, "App");
    journal.Aside("C:\\App\\qz-AAAAA.tmp", "C:\\App\\a.txt");
    ASSERT_TRUE(win::MoveFileA("C:\\App\\a.txt", "C:\\App\\qz-AAAAA.tmp"));  // killed here
    journal.Aside("C:\\App\\qz-BBBBB.tmp", "C:\\App\\b.txt");
    machine_.WriteHostFile("C:\\App\\qz-BBBBB.tmp", "old b");  // b replaced, copy not deleted
    journal.Aside("C:\\App\\qz-CCCCC.tmp", "C:\\App\\c.txt");  // killed before the move
  }
  const TRecovery recovery = RecoverInterruptedInstall();
  EXPECT_TRUE(recovery.Complete);
  EXPECT_EQ(machine_.ReadHostFile("C:\\App\\a.txt"), "old a");
  EXPECT_EQ(machine_.ReadHostFile("C:\\App\\b.txt"), "new b");
  EXPECT_EQ(machine_.ReadHostFile("C:\\App\\c.txt"), "old c");
  for (const char* name : {"C:\\App\\qz-AAAAA.tmp", "C:\\App\\qz-BBBBB.tmp"})
    EXPECT_FALSE(Exists(name)) << name;
}

}  // namespace
