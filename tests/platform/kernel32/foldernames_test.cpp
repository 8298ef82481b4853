#include "platform/kernel32/foldernames.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "testsupport/machine_fixture.h"

namespace {

std::string Find(const std::string& dir, const std::string& name) {
  std::string hostName;
  return win::FindNameInFolder(dir, name, hostName) ? hostName : "<none>";
}

// The listing a lookup keeps must follow every change to the folder, made by anyone: here
// straight on the host, as another process would.
TEST(FolderNames, KeptListingFollowsChangesMadeOutsideThePlatform) {
  testsupport::TempFolder temp;
  std::string dir = temp.Path() + "/f";
  ASSERT_EQ(host::MakeFolder(dir), 0);
  EXPECT_EQ(Find(dir, "readme.txt"), "<none>");  // lists and keeps the folder

  ASSERT_EQ(host::WriteFile(dir + "/ReadMe.TXT", "x"), 0);
  EXPECT_EQ(Find(dir, "readme.txt"), "ReadMe.TXT");
  ASSERT_EQ(host::Rename(dir + "/ReadMe.TXT", dir + "/other.txt"), 0);
  EXPECT_EQ(Find(dir, "README.TXT"), "<none>");
  EXPECT_EQ(Find(dir, "OTHER.txt"), "other.txt");
  ASSERT_EQ(host::WriteFile(dir + "/中文.TXT", "x"), 0);
  EXPECT_EQ(Find(dir, win::Utf8ToAnsi("中文.txt")), "中文.TXT");
  ASSERT_EQ(host::RemoveFile(dir + "/other.txt"), 0);
  EXPECT_EQ(Find(dir, "other.txt"), "<none>");

  // Of two host names that fold alike, the first in name order, whichever leaves.
  ASSERT_EQ(host::WriteFile(dir + "/b.txt", "x"), 0);
  ASSERT_EQ(host::WriteFile(dir + "/B.txt", "x"), 0);
  EXPECT_EQ(Find(dir, "b.TXT"), "B.txt");
  ASSERT_EQ(host::RemoveFile(dir + "/B.txt"), 0);
  EXPECT_EQ(Find(dir, "b.TXT"), "b.txt");
}

TEST(FolderNames, AnotherFolderAtTheSamePathIsListedAfresh) {
  testsupport::TempFolder temp;
  std::string dir = temp.Path() + "/f";
  ASSERT_EQ(host::MakeFolder(dir), 0);
  ASSERT_EQ(host::WriteFile(dir + "/Old.txt", "x"), 0);
  EXPECT_EQ(Find(dir, "old.txt"), "Old.txt");
  ASSERT_EQ(host::Rename(dir, temp.Path() + "/g"), 0);
  ASSERT_EQ(host::MakeFolder(dir), 0);
  ASSERT_EQ(host::WriteFile(dir + "/New.txt", "x"), 0);
  EXPECT_EQ(Find(dir, "old.txt"), "<none>");
  EXPECT_EQ(Find(dir, "new.txt"), "New.txt");
  EXPECT_EQ(Find(temp.Path() + "/g", "OLD.TXT"), "Old.txt");  // the moved folder keeps its own
  EXPECT_EQ(Find(temp.Path() + "/missing", "a"), "<none>");
}

// A forked child has its own listings: it sees changes the parent made after the fork.
TEST(FolderNames, ForkedChildSeesChanges) {
  testsupport::TempFolder temp;
  std::string dir = temp.Path();
  EXPECT_EQ(Find(dir, "late.txt"), "<none>");
  pid_t child = fork();
  if (child == 0) {
    bool ok = Find(dir, "late.txt") == "<none>";
    host::WriteFile(dir + "/Late.txt", "x");
    ok = ok && Find(dir, "LATE.TXT") == "Late.txt";
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Find(dir, "late.txt"), "Late.txt");
}

}  // namespace
