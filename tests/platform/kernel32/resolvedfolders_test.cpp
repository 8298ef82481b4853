#include "platform/kernel32/resolvedfolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/paths.h"
#include "testsupport/machine_fixture.h"

namespace {

// What a path resolves to once its folder is kept must follow every change made on the host
// behind the emulation's back, in any folder of the chain, as another process would make it.
TEST(ResolvedFolders, KeptFoldersFollowChangesMadeOutsideThePlatform) {
  struct Case {
    const char* name;
    std::function<void(const std::string& c)> change;
    const char* path;  // resolved after the change
    const char* want;  // the host path below C:'s folder, or "" when it does not resolve
  };
  const Case cases[] = {
      {"the top folder renamed", [](const std::string& c) { host::Rename(c + "/App", c + "/X"); },
       "C:\\App\\Sub\\f.txt", ""},
      {"the top folder renamed, new name",
       [](const std::string& c) { host::Rename(c + "/App", c + "/X"); }, "C:\\x\\sub\\F.TXT",
       "X/Sub/f.txt"},
      {"the inner folder replaced",
       [](const std::string& c) {
         host::RemoveTree(c + "/App/Sub");
         host::MakeFolder(c + "/App/sub2");
         host::Rename(c + "/App/sub2", c + "/App/SUB");
         host::WriteFile(c + "/App/SUB/f.txt", "y");
       },
       "C:\\app\\sub\\f.txt", "App/SUB/f.txt"},
      {"the top folder swapped for another holding a folder of the same name",
       [](const std::string& c) {
         host::Rename(c + "/App", c + "/Old");
         host::MakeFolders(c + "/App/Sub");
         host::WriteFile(c + "/App/Sub/G.txt", "g");
       },
       "C:\\app\\sub\\g.txt", "App/Sub/G.txt"},
      {"a name of the chain in another case beside it",
       [](const std::string& c) {
         host::MakeFolder(c + "/APP");
         host::MakeFolder(c + "/APP/SUB");
         host::WriteFile(c + "/APP/SUB/f.txt", "z");
       },
       "C:\\APP\\SUB\\f.txt", "APP/SUB/f.txt"},
      {"a file of that name in another case",
       [](const std::string& c) {
         host::Rename(c + "/App", c + "/b");
         host::WriteFile(c + "/APP", "file");
       },
       "C:\\app\\sub\\f.txt", ""},
      {"a link on the way, its target changed",
       [](const std::string& c) {
         host::Rename(c + "/App", c + "/Real");
         host::MakeFolder(c + "/Other");
         host::MakeFolder(c + "/Other/Sub");
         host::WriteFile(c + "/Other/Sub/f.txt", "o");
         ::symlink((c + "/Other").c_str(), (c + "/App").c_str());
       },
       "C:\\app\\sub\\f.txt", "App/Sub/f.txt"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testsupport::TempMachine machine;
    const std::string c = machine.Host("C:\\");
    ASSERT_EQ(host::MakeFolders(c + "/App/Sub"), 0);
    ASSERT_EQ(host::WriteFile(c + "/App/Sub/f.txt", "x"), 0);
    for (const char* path : {"C:\\App\\Sub\\f.txt", "C:\\APP\\SUB\\g.txt", "C:\\app\\sub\\F.TXT"})
      ASSERT_EQ(win::ResolvePath(path).empty(), false) << path;  // the folder is kept
    k.change(c);
    win::ResolvedPath r;
    const bool resolved = win::ResolvePathEx(k.path, r) && r.exists;
    if (*k.want == 0) {
      EXPECT_FALSE(resolved) << r.host;
    } else {
      EXPECT_TRUE(resolved);
      EXPECT_EQ(r.host, c + "/" + k.want);
    }
  }
}

}  // namespace

// A kept folder answers that it exists only while that is true: every change of its chain on
// the host ends the answer, and the question leaves the last error alone.
TEST(ResolvedFolders, AKeptFolderIsThereUntilItsChainChanges) {
  struct Case {
    const char* name;
    std::function<void(const std::string& c)> change;
    bool kept;  // C:\App\Sub is still known to be there
  };
  const Case cases[] = {
      {"nothing changed", [](const std::string&) {}, true},
      {"a file made beside it", [](const std::string& c) { host::WriteFile(c + "/App/x", "x"); },
       true},
      {"the folder removed", [](const std::string& c) { host::RemoveTree(c + "/App/Sub"); }, false},
      {"its parent renamed", [](const std::string& c) { host::Rename(c + "/App", c + "/B"); },
       false},
      {"put aside and another made in its place",
       [](const std::string& c) {
         host::Rename(c + "/App/Sub", c + "/App/Old");
         host::MakeFolder(c + "/App/Sub");
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testsupport::TempMachine machine;
    const std::string c = machine.Host("C:\\");
    ASSERT_EQ(host::MakeFolders(c + "/App/Sub"), 0);
    EXPECT_FALSE(win::IsKeptFolder("C:\\App\\Sub"));  // never resolved: unknown
    ASSERT_FALSE(win::ResolvePath("C:\\App\\Sub\\f.txt").empty());
    EXPECT_TRUE(win::IsKeptFolder("c:\\app\\SUB\\"));
    EXPECT_FALSE(win::IsKeptFolder("C:\\App\\Sub\\f.txt"));
    k.change(c);
    win::SetLastError(1234);
    EXPECT_EQ(win::IsKeptFolder("C:\\App\\Sub"), k.kept);
    EXPECT_EQ(win::GetLastError(), 1234u);
  }
}
