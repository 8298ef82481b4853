// Automatic directory entries: one per folder of the files that has none, with the files'
// version range; bare constants, existing entries and the uninstaller left alone.
#include "programs/mksetup/autodirs.h"

#include <gtest/gtest.h>

namespace {

using namespace mksetup;

TFileItem File(const std::string& dest, std::uint32_t minVersion = 0x04000000,
               std::uint8_t flags = 0) {
  TFileItem file;
  file.DestName = dest;
  file.MinVersion = minVersion;
  file.Flags = flags;
  return file;
}

TEST(AutoDirs, AddsAnEntryForEachFolderWithoutOne) {
  TSetupContents data;
  TDirItem listed;
  listed.DirName = "{app}\\Docs";
  data.Dirs.push_back(listed);
  data.Files = {File("{app}\\main.exe"),          // a bare constant: made by the installation
                File("{app}\\docs\\a.txt"),       // listed already (letter case ignored)
                File("{app}\\Data\\Sub\\b.dat"),  // gets one
                File("{app}\\data\\sub\\c.dat"),  // the same folder again
                File("{app}\\Data\\Sub\\d.dat", 0x00000400),  // another version range
                File("{sys}\\x.dll"),
                File("C:\\root.txt"),
                File("name-only.txt"),
                File("", 0x04000000, fxUninstallProgram)};
  EXPECT_EQ(AddAutomaticDirEntries(data), 2u);
  ASSERT_EQ(data.Dirs.size(), 3u);
  EXPECT_EQ(data.Dirs[1].DirName, "{app}\\Data\\Sub");
  EXPECT_EQ(data.Dirs[1].MinVersion, 0x04000000u);
  EXPECT_EQ(data.Dirs[2].DirName, "{app}\\Data\\Sub");
  EXPECT_EQ(data.Dirs[2].MinVersion, 0x00000400u);
  // Running it again adds nothing.
  EXPECT_EQ(AddAutomaticDirEntries(data), 0u);
}

}  // namespace
