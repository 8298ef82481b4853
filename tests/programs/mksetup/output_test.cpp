// Writing a package into a folder: the layouts, all-or-nothing writing, stale slices.
#include "programs/mksetup/output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/exception.h"

namespace {

// Clears the folder before each use, so files from an earlier run cannot turn up in a test's
// Listing. The path goes into a shell command between single quotes, so name must not contain one.
std::string TempFolder(const std::string& name) {
  std::string dir = testing::TempDir() + "/mksetup-out-" + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// lstat looks at a symbolic link itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Names in the folder, sorted, one per line.
std::string Listing(const std::string& dir) {
  std::string command = "cd '" + dir + "' && find . | sort";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[256];
  // A line longer than the buffer arrives in pieces, which the appending joins again.
  while (fgets(buffer, sizeof buffer, pipe))
    out += buffer;
  pclose(pipe);
  return out;
}

// Makes four output files: the setup data becomes SETUP.0 and Slices[i] becomes SETUP.(i+1). All
// contents differ, so a swapped file shows.
mksetup::TBuiltPackage ThreeSlices() {
  mksetup::TBuiltPackage built;
  built.SetupData = "setup data";
  built.Slices = {"one", "two", "three"};
  return built;
}

TEST(PlanOutput, FlatAndDiskLayouts) {
  auto flat = mksetup::PlanOutput(ThreeSlices(), mksetup::TLayout::Flat);
  auto disks = mksetup::PlanOutput(ThreeSlices(), mksetup::TLayout::DiskFolders);
  const char* flatNames[] = {"SETUP.0", "SETUP.1", "SETUP.2", "SETUP.3"};
  const char* diskNames[] = {"DISK1/SETUP.0", "DISK1/SETUP.1", "DISK2/SETUP.2", "DISK3/SETUP.3"};
  ASSERT_EQ(flat.size(), 4u);
  ASSERT_EQ(disks.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(flat[i].RelPath, flatNames[i]);
    EXPECT_EQ(disks[i].RelPath, diskNames[i]);
    EXPECT_EQ(flat[i].Bytes, disks[i].Bytes);
  }
  EXPECT_EQ(disks[3].Bytes, "three");
}

TEST(WriteOutput, WritesFilesAndLinksAndRemovesStaleSlices) {
  std::string dir = TempFolder("write");
  // The new build ends at SETUP.3, so slices 5 and 4 are stale. The lower-case name checks that
  // case is ignored when they are looked for.
  std::ofstream(dir + "/SETUP.5") << "old slice";
  std::ofstream(dir + "/setup.4") << "old slice";
  std::ofstream(dir + "/notes.txt") << "kept";
  auto items = mksetup::PlanOutput(ThreeSlices(), mksetup::TLayout::Flat);
  // The third member makes the item a symbolic link to that path instead of a file with bytes.
  items.push_back({"SETUP.EXE", "", "/bin/true"});
  mksetup::WriteOutput(dir, items);
  EXPECT_EQ(Slurp(dir + "/SETUP.0"), "setup data");
  EXPECT_EQ(Slurp(dir + "/SETUP.3"), "three");
  // readlink writes no terminating NUL; the zeroed array and the size less one supply it.
  char target[64] = {};
  ASSERT_GT(readlink((dir + "/SETUP.EXE").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "/bin/true");
  EXPECT_EQ(Listing(dir),
            ".\n./SETUP.0\n./SETUP.1\n./SETUP.2\n./SETUP.3\n./SETUP.EXE\n./notes.txt\n");
  // Writing again replaces everything, the link too.
  mksetup::WriteOutput(dir, items);
  EXPECT_EQ(Slurp(dir + "/SETUP.2"), "two");
}

TEST(WriteOutput, FailureLeavesTheOldOutputAndNoTemporaries) {
  std::string dir = TempFolder("fail");
  std::ofstream(dir + "/SETUP.0") << "previous build";
  std::ofstream(dir + "/SETUP.1") << "previous slice";
  // A plain file cannot replace a folder, so writing fails at the third of the four files, when
  // SETUP.0 and SETUP.1 could already have been replaced.
  ASSERT_EQ(mkdir((dir + "/SETUP.2").c_str(), 0777), 0);  // a folder in the way
  const std::string before = Listing(dir);
  EXPECT_THROW(
      mksetup::WriteOutput(dir, mksetup::PlanOutput(ThreeSlices(), mksetup::TLayout::Flat)),
      Exception);
  // The names reveal leftover temporaries and lost files; the contents need the separate check
  // below, as a listing would not show them changed.
  EXPECT_EQ(Listing(dir), before);
  EXPECT_EQ(Slurp(dir + "/SETUP.0"), "previous build");
}

TEST(WriteOutput, DiskFoldersAreCreated) {
  // TempFolder makes only the outer folder, so WriteOutput has to create new, out and the disk
  // folders.
  std::string dir = TempFolder("disks") + "/new/out";
  mksetup::WriteOutput(dir, mksetup::PlanOutput(ThreeSlices(), mksetup::TLayout::DiskFolders));
  EXPECT_EQ(Slurp(dir + "/DISK1/SETUP.0"), "setup data");
  EXPECT_EQ(Slurp(dir + "/DISK3/SETUP.3"), "three");
  EXPECT_FALSE(Exists(dir + "/SETUP.0"));
  // A smaller build drops the disks it no longer has; a disk holding other files stays.
  std::ofstream(dir + "/DISK3/label.txt") << "kept";
  mksetup::TBuiltPackage one;
  one.SetupData = "smaller";
  one.Slices = {"only"};
  // With one slice only DISK1 is needed: DISK2 is left empty and goes, while DISK3 loses SETUP.3
  // but stays for its label.
  mksetup::WriteOutput(dir, mksetup::PlanOutput(one, mksetup::TLayout::DiskFolders));
  EXPECT_EQ(Listing(dir),
            ".\n./DISK1\n./DISK1/SETUP.0\n./DISK1/SETUP.1\n./DISK3\n./DISK3/label.txt\n");
}

TEST(WritePackage, BuildsAndWritesInOneCall) {
  std::string dir = TempFolder("package");
  mksetup::TPackage package;
  package.Data.Header.ProductName = "p";
  package.AddFile(TFileItem{}, std::string(300, 'x'));
  // A slice of 100 bytes starts with a 12-byte header, leaving 88 for data, so 300 stored bytes
  // need more than three slices.
  mksetup::TBuiltPackage built = mksetup::WritePackage(
      dir, package, {mksetup::TBlockMode::Stored, 100}, mksetup::TLayout::DiskFolders);
  ASSERT_GE(built.Slices.size(), 3u);
  EXPECT_EQ(Slurp(dir + "/DISK1/SETUP.0"), built.SetupData);
  EXPECT_EQ(Slurp(dir + "/DISK3/SETUP.3"), built.Slices[2]);
}

}  // namespace
