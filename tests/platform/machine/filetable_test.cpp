#include "platform/machine/filetable.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/fileconst.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

// What is stored for a folder goes with it on a rename and a forget, and nothing of a
// neighbour whose name only starts alike ("a_b", "ab", "a0", "a%").
TEST(FileTable, RenameAndForgetTakeExactlyThePathAndWhatIsBelowIt) {
  testsupport::TempFolder temp;
  win::FileTable table(temp.Path() + "/files.db", temp.Path());
  for (const char* key : {"a", "a/x", "a/y/z", "a_b", "ab", "a0", "a%", "A/x"})
    table.SetAttributes(key, FILE_ATTRIBUTE_HIDDEN);
  table.Acquire("a/y/z", GENERIC_READ, FILE_SHARE_READ);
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

  table.Forget("n");
  EXPECT_FALSE(table.Attributes("n/y/z"));
  EXPECT_TRUE(table.Attributes("a0"));

  std::int64_t open = table.Acquire("a0/f", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(open, 0);
  EXPECT_FALSE(table.AnyOpenBelow("a"));
  EXPECT_TRUE(table.AnyOpenBelow("a0"));
  EXPECT_EQ(table.Acquire("a0/f", GENERIC_WRITE, FILE_SHARE_READ), 0);  // shares only reading
  table.Release(open);
  EXPECT_FALSE(table.AnyOpenBelow("a0"));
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

}  // namespace
