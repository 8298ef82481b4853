#include "platform/machine/filetable.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/fileconst.h"
#include "platform/host/filesystem.h"
#include "platform/host/xattr.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

// The two places the state is kept: with the file (user extended attributes), and the
// database of a drive whose file system holds none (simulated by refusing the attributes).
enum class Store { kWithTheFile, kDatabase };

class FileStateStores : public ::testing::TestWithParam<Store> {
 protected:
  FileStateStores() {
    if (GetParam() == Store::kDatabase) host::RefuseExtendedAttributesBelow(temp.Path());
  }
  ~FileStateStores() override { host::RefuseExtendedAttributesBelow(""); }
  void Make(const std::string& key, bool folder) {
    const std::string path = temp.Path() + "/" + key;
    ASSERT_EQ(folder ? host::MakeFolder(path) : host::WriteFile(path, "x"), 0) << key;
  }
  testsupport::TempFolder temp;
};

// What is stored for a folder goes with it on a rename and a forget, and nothing of a
// neighbour whose name only starts alike ("a_b", "ab", "a0", "a%").
TEST_P(FileStateStores, RenameAndForgetTakeExactlyThePathAndWhatIsBelowIt) {
  win::FileTable table(temp.Path() + "/state/files.db", temp.Path());
  for (const char* folder : {"a", "a/y", "A"})
    Make(folder, true);
  for (const char* file : {"a/x", "a/y/z", "a_b", "ab", "a0", "a%", "A/x"})
    Make(file, false);
  for (const char* key : {"a", "a/x", "a/y/z", "a_b", "ab", "a0", "a%", "A/x"})
    table.SetAttributes(key, FILE_ATTRIBUTE_HIDDEN);
  table.Acquire("a/y/z", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_EQ(host::Rename(temp.Path() + "/a", temp.Path() + "/n"), 0);
  table.Rename("a", "n");
  for (const char* moved : {"n", "n/x", "n/y/z"})
    EXPECT_TRUE(table.Attributes(moved)) << moved;
  for (const char* gone : {"a", "a/x", "a/y/z"})
    EXPECT_FALSE(table.Attributes(gone)) << gone;
  for (const char* kept : {"a_b", "ab", "a0", "a%", "A/x"})
    EXPECT_TRUE(table.Attributes(kept)) << kept;

  EXPECT_TRUE(table.AnyOpenBelow("n"));  // the open moved with its folder
  EXPECT_FALSE(table.AnyOpenBelow("a"));
  EXPECT_EQ(table.Acquire("n/y/z", GENERIC_WRITE, FILE_SHARE_READ), 0);

  host::RemoveTree(temp.Path() + "/n");
  table.Forget("n");
  Make("n", true);
  Make("n/y", true);
  Make("n/y/z", false);
  EXPECT_FALSE(table.Attributes("n/y/z"));  // a new file of the old name starts empty
  EXPECT_TRUE(table.Attributes("a0"));

  std::int64_t open = table.Acquire("a0/f", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(open, 0);
  EXPECT_FALSE(table.AnyOpenBelow("a"));
  EXPECT_TRUE(table.AnyOpenBelow("a0"));
  EXPECT_EQ(table.Acquire("a0/f", GENERIC_WRITE, FILE_SHARE_READ), 0);  // shares only reading
  table.Release(open);
  EXPECT_FALSE(table.AnyOpenBelow("a0"));
}

// Attributes and the creation time are kept apart: setting one keeps the other, a new file
// replaces both, and a copy carries both.
TEST_P(FileStateStores, AttributesAndCreationAreKeptTogether) {
  win::FileTable table(temp.Path() + "/state/files.db", temp.Path());
  Make("f", false);
  Make("g", false);
  table.SetNew("f", FILE_ATTRIBUTE_ARCHIVE, 133494624000000000);
  table.SetAttributes("f", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(table.Creation("f"), 133494624000000000);
  table.SetCreation("f", 5);
  EXPECT_EQ(table.Attributes("f"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  table.CopyState("f", "g");
  EXPECT_EQ(table.Attributes("g"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(table.Creation("g"), 5);
  table.SetNew("g", FILE_ATTRIBUTE_HIDDEN, std::nullopt);
  EXPECT_EQ(table.Attributes("g"), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(table.Creation("g"));
}

INSTANTIATE_TEST_SUITE_P(Stores, FileStateStores,
                         ::testing::Values(Store::kWithTheFile, Store::kDatabase),
                         [](const auto& info) {
                           return info.param == Store::kWithTheFile ? "WithTheFile" : "Database";
                         });

// With extended attributes the state goes with the host file: renamed behind the table's back
// it is still there, deleted it is gone, and no database is ever made.
TEST(FileTable, StateWithTheFileNeedsNoDatabase) {
  testsupport::TempFolder temp;
  const std::string db = temp.Path() + "/state/files.db";
  win::FileTable table(db, temp.Path());
  ASSERT_EQ(host::WriteFile(temp.Path() + "/f", "x"), 0);
  table.SetNew("f", FILE_ATTRIBUTE_HIDDEN, 7);
  table.Locked([&] { table.Forget("f"); });
  ASSERT_EQ(host::Rename(temp.Path() + "/f", temp.Path() + "/g"), 0);
  EXPECT_EQ(table.Attributes("g"), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(table.Creation("g"), 7);
  std::string value;
  ASSERT_EQ(host::GetExtendedAttribute(temp.Path() + "/g", kStateAttribute, value), 0);
  EXPECT_EQ(value, "a=2 c=7");
  ASSERT_EQ(host::RemoveFile(temp.Path() + "/g"), 0);
  ASSERT_EQ(host::WriteFile(temp.Path() + "/g", "y"), 0);
  EXPECT_FALSE(table.Attributes("g"));
  EXPECT_FALSE(host::Exists(db));
}

// A machine made when the state lived in state/files.db: its rows move into the files'
// attributes when it is opened, rows of files that are gone are dropped, and rows on a drive
// without attributes stay where they are and are still read.
TEST(FileTable, RowsOfTheDatabaseMoveToTheFiles) {
  testsupport::TempFolder temp;
  const std::string db = temp.Path() + "/state/files.db";
  for (const char* folder : {"c", "fat"})
    ASSERT_EQ(host::MakeFolder(temp.Path() + "/" + folder), 0);
  for (const char* file : {"c/kept", "fat/f"})
    ASSERT_EQ(host::WriteFile(temp.Path() + "/" + file, "x"), 0);
  {
    host::RefuseExtendedAttributesBelow(temp.Path());  // written as the old table wrote
    win::FileTable old(db, temp.Path());
    old.ProbeFolder(temp.Path() + "/c");
    for (const char* key : {"c/kept", "c/gone", "fat/f"}) {
      old.SetAttributes(key, FILE_ATTRIBUTE_READONLY);
      old.SetCreation(key, 11);
    }
    host::RefuseExtendedAttributesBelow("");
  }
  host::RefuseExtendedAttributesBelow(temp.Path() + "/fat");
  {
    win::FileTable table(db, temp.Path());
    table.ProbeFolder(temp.Path() + "/c");
    table.ProbeFolder(temp.Path() + "/fat");
    table.MoveDatabaseRows();
    EXPECT_EQ(table.Attributes("c/kept"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(table.Creation("c/kept"), 11);
    EXPECT_EQ(table.Attributes("fat/f"), FILE_ATTRIBUTE_READONLY);
    std::string value;
    EXPECT_EQ(host::GetExtendedAttribute(temp.Path() + "/c/kept", kStateAttribute, value), 0);
  }
  host::RefuseExtendedAttributesBelow("");
  win::FileDatabase rows(db, temp.Path() + "/state", true);
  std::vector<std::string> left;
  for (const auto& row : rows.All())
    left.push_back(row.key);
  EXPECT_EQ(left, std::vector<std::string>{"fat/f"});
}

// A table of a machine that cannot be written reads what is kept and refuses changes with
// the error a file call reports.
TEST(FileTable, AReadOnlyTableReadsAndRefusesChanges) {
  testsupport::TempFolder temp;
  const std::string db = temp.Path() + "/state/files.db";
  ASSERT_EQ(host::WriteFile(temp.Path() + "/f", "x"), 0);
  win::FileTable(db, temp.Path()).SetNew("f", FILE_ATTRIBUTE_SYSTEM, 3);
  win::FileTable table(db, temp.Path(), true);
  EXPECT_EQ(table.Attributes("f"), FILE_ATTRIBUTE_SYSTEM);
  try {
    table.SetAttributes("f", 0);
    ADD_FAILURE() << "a change was kept";
  } catch (const FileStateError& e) {
    EXPECT_EQ(e.Code(), ERROR_ACCESS_DENIED);
  }
  EXPECT_NE(table.Acquire("f", GENERIC_READ, 0), 0);
}

// The table of open files holds the blocks it uses (no sparse page that a full disk turns
// into SIGBUS when it is first touched), also after it grew.
TEST(FileTable, TheOpenFilesTableIsNeverSparse) {
  testsupport::TempFolder temp;
  win::FileTable table(temp.Path() + "/state/files.db", temp.Path());
  for (int i = 0; i < 100; ++i)
    ASSERT_NE(table.Acquire("f" + std::to_string(i), GENERIC_READ, FILE_SHARE_READ), 0);
  struct stat st;
  ASSERT_EQ(::stat((temp.Path() + "/state/openfiles").c_str(), &st), 0);
  EXPECT_GE(st.st_blocks * 512, st.st_size);
  EXPECT_GT(st.st_size, 100 * 4096);
}

// Share modes hold between processes, and an open whose process ended without closing it
// no longer counts.
TEST(FileTable, OpensOfOtherProcessesCountWhileTheyLive) {
  testsupport::TempFolder temp;
  const std::string db = temp.Path() + "/files.db";
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    FileTable table(db, temp.Path());
    char c = table.Acquire("f", GENERIC_WRITE, 0) != 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);  // holds the file until told, then ends without closing
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  FileTable table(db, temp.Path());
  EXPECT_EQ(table.Acquire("f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), 0);
  EXPECT_NE(table.Acquire("g", GENERIC_READ, 0), 0);
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_NE(table.Acquire("f", GENERIC_READ, 0), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]})
    close(fd);
}

// An entry given back (which takes no lock) is free for every process at once, while its
// process lives on, and the entries around it stay held.
TEST(FileTable, AnEntryGivenBackIsFreeForOtherProcesses) {
  testsupport::TempFolder temp;
  const std::string db = temp.Path() + "/files.db";
  int step[2], done[2];
  ASSERT_EQ(pipe(step), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    FileTable table(db, temp.Path());
    const std::int64_t f = table.Acquire("f", GENERIC_WRITE, 0);
    const std::int64_t g = table.Acquire("g", GENERIC_WRITE, 0);
    const std::int64_t h = table.Acquire("h", GENERIC_WRITE, 0);
    char c = f && g && h ? 'y' : 'n';
    (void)!write(step[1], &c, 1);
    (void)!read(done[0], &c, 1);
    table.Release(g);
    (void)!write(step[1], &c, 1);
    (void)!read(done[0], &c, 1);  // lives on, holding f and h
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(step[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  FileTable table(db, temp.Path());
  EXPECT_EQ(table.Acquire("g", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), 0);
  ASSERT_EQ(write(done[1], "x", 1), 1);
  ASSERT_EQ(read(step[0], &c, 1), 1);
  EXPECT_NE(table.Acquire("g", GENERIC_WRITE, 0), 0);
  for (const char* held : {"f", "h"})
    EXPECT_EQ(table.Acquire(held, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), 0) << held;
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {step[0], step[1], done[0], done[1]})
    close(fd);
}

// A process killed while it holds the machine-wide lock of the table hands it on: the next
// process takes it (no hang) and finds the killed process's opens gone.
TEST(FileTable, TheLockOfAKilledHolderPassesToTheNextProcess) {
  testsupport::TempFolder temp;
  const std::string db = temp.Path() + "/files.db";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    FileTable table(db, temp.Path());
    table.Acquire("f", GENERIC_WRITE, 0);
    table.Locked([&] {
      (void)!write(ready[1], "y", 1);
      pause();
    });
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  alarm(30);  // a lock never handed on ends the test here
  FileTable table(db, temp.Path());
  EXPECT_NE(table.Acquire("f", GENERIC_WRITE, 0), 0);
  table.Locked([] {});
  alarm(0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
