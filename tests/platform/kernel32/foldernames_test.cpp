#include "platform/kernel32/foldernames.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/paths.h"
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

// Once a folder's listing is kept, a resolution takes a name missing from it as not there
// without asking the host: the listing must follow every change made behind the emulation's
// back, and never answer for another folder put at the same path.
TEST(FolderNames, ResolutionTrustsAKeptListingOnlyWhileItIsTrue) {
  struct Case {
    const char* name;
    std::function<void(const std::string& app)> change;
    const char* path;  // resolved after the change
    const char* want;  // the host path below the folder of C:, or "" when it does not exist
  };
  const Case cases[] = {
      {"a file made on the host",
       [](const std::string& app) { host::WriteFile(app + "/new.txt", "n"); }, "C:\\App\\new.txt",
       "App/new.txt"},
      {"made in another case",
       [](const std::string& app) { host::WriteFile(app + "/NEW.Txt", "n"); }, "C:\\App\\new.txt",
       "App/NEW.Txt"},
      {"a file removed on the host",
       [](const std::string& app) { host::RemoveFile(app + "/old.txt"); }, "C:\\App\\old.txt", ""},
      {"renamed on the host",
       [](const std::string& app) { host::Rename(app + "/old.txt", app + "/New.txt"); },
       "C:\\APP\\new.TXT", "App/New.txt"},
      {"the exact name beside one in another case",
       [](const std::string& app) {
         host::WriteFile(app + "/A.txt", "a");
         host::WriteFile(app + "/a.txt", "a");
       },
       "C:\\App\\a.txt", "App/a.txt"},
      {"another folder put at the same path",
       [](const std::string& app) {
         host::Rename(app, app + "-gone");
         host::MakeFolder(app);
         host::WriteFile(app + "/new.txt", "n");
       },
       "C:\\App\\new.txt", "App/new.txt"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testsupport::TempMachine machine;
    const std::string app = machine.Host("C:\\") + "/App";
    ASSERT_EQ(host::MakeFolder(app), 0);
    ASSERT_EQ(host::WriteFile(app + "/old.txt", "o"), 0);
    win::ResolvedPath r;
    // Looking up missing names lists the folder and keeps the listing.
    for (const char* path : {"C:\\App\\new.txt", "C:\\App\\a.txt", "C:\\App\\missing.txt"})
      ASSERT_TRUE(win::ResolvePathEx(path, r) && !r.exists) << path;
    k.change(app);
    const bool exists = win::ResolvePathEx(k.path, r) && r.exists;
    if (*k.want == 0) {
      EXPECT_FALSE(exists) << r.host;
    } else {
      EXPECT_TRUE(exists);
      EXPECT_EQ(r.host, machine.Host("C:\\") + "/" + k.want);
    }
  }
}

// The kept folders and the kept listings share one queue of notices and may hold the same
// watch: when the kept folders drop theirs (a folder was made in the chain), a listing of the
// same folder must still follow its changes.
TEST(FolderNames, AListingOutlivesTheKeptFoldersGivingUpTheSameWatch) {
  testsupport::TempMachine machine;
  const std::string c = machine.Host("C:\\");
  ASSERT_EQ(host::MakeFolders(c + "/App/Sub"), 0);
  win::ResolvedPath r;
  // The chain C:, App, Sub is kept, and the listing of Sub: both watch Sub.
  ASSERT_TRUE(win::ResolvePathEx("C:\\App\\Sub\\late.txt", r) && !r.exists);
  ASSERT_EQ(host::MakeFolder(c + "/App/Other"), 0);
  ASSERT_TRUE(win::ResolvePathEx("C:\\App\\Sub\\other.txt", r) && !r.exists);  // chain dropped
  ASSERT_EQ(host::WriteFile(c + "/App/Sub/Late.txt", "x"), 0);
  ASSERT_TRUE(win::ResolvePathEx("C:\\App\\Sub\\late.txt", r));
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.host, c + "/App/Sub/Late.txt");
}
