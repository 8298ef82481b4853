// Unique names, directory tree deletion, file version and write time.
#include <gtest/gtest.h>

#include <set>

#include "common/exception.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "support/instfunc.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/pe_builder.h"

namespace {

using testsupport::MachineTest;

// Each digit holds five bits and runs from 0 to 9, then A to V. 10 * 32 + 11 ends in the digits 10
// and 11, hence "000AB". Higher bits are dropped, so 33554432, which is 2 to the 25th, gives
// "00000" again.
TEST(EncodeBase32, DigitsMostSignificantFirstOfTheLow25Bits) {
  const struct {
    std::uint32_t n;
    const char* text;
  } cases[] = {
      {0, "00000"},          {1, "00001"},        {31, "0000V"},
      {32, "00010"},         {33554431, "VVVVV"}, {33554432, "00000"},
      {0xFFFFFFFF, "VVVVV"}, {1u << 20, "10000"}, {10 * 32 + 11, "000AB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EncodeBase32(c.n), c.text) << c.n;
}

class UniqueNameTest : public MachineTest {};

TEST_F(UniqueNameTest, NameHasOneSeparatorTheExtensionAndDoesNotExist) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\U", nullptr));
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::srand(7);  // the same start each time: existing names must be passed over
    const std::string name = MakeUniqueFileName("C:\\U", ".tmp");
    // Eight characters up to "qz-", five digits and the extension, which is why the extension is
    // looked for at position 13.
    ASSERT_EQ(name.size(), std::string("C:\\U\\qz-XXXXX.tmp").size()) << name;
    EXPECT_EQ(name.substr(0, 8), "C:\\U\\qz-");
    EXPECT_EQ(name.substr(13), ".tmp");
    // insert reports false for a name already in the set, so a repeated name fails here.
    EXPECT_TRUE(names.insert(name).second) << name;
    // Alternate files and directories: both count as taken.
    if (i % 2)
      ASSERT_TRUE(win::CreateDirectoryA(name, nullptr));
    else
      machine_.WriteHostFile(name, "");
  }
  // A directory passed with a trailing backslash must not get a second one.
  EXPECT_EQ(MakeUniqueFileName("C:\\U\\", "").substr(0, 8), "C:\\U\\qz-");
}

class DeleteDirTreeTest : public MachineTest {
 protected:
  void Write(const std::string& path) { machine_.WriteHostFile(path, "x"); }
  // True for directories as well as files, since both have attributes.
  bool Exists(const std::string& path) {
    return win::GetFileAttributesA(path) != win::INVALID_FILE_ATTRIBUTES;
  }
};

TEST_F(DeleteDirTreeTest, DeletesReadOnlyFilesAndSubdirectories) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\T", nullptr));
  ASSERT_TRUE(win::CreateDirectoryA("C:\\T\\Sub", nullptr));
  Write("C:\\T\\a.txt");
  Write("C:\\T\\Sub\\b.txt");
  // Windows refuses to delete a read-only file, so the attribute has to be dealt with at the top
  // level and in the subdirectory.
  ASSERT_TRUE(win::SetFileAttributesA("C:\\T\\a.txt", win::FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(win::SetFileAttributesA("C:\\T\\Sub\\b.txt", win::FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(DeleteDirTree("C:\\T", true, true, true));
  EXPECT_FALSE(Exists("C:\\T"));
}

TEST_F(DeleteDirTreeTest, FileThatCannotBeDeletedMakesTheDirectoryRemovalFail) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\T", nullptr));
  Write("C:\\T\\busy.txt");
  Write("C:\\T\\free.txt");
  // Share mode 0 keeps others from deleting the file while this handle is open, so it must stay
  // open across the DeleteDirTree call.
  win::HANDLE busy =
      win::CreateFileA("C:\\T\\busy.txt", win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, 0);
  ASSERT_NE(busy, win::INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteDirTree("C:\\T", true, true, true));
  win::CloseHandle(busy);
  EXPECT_TRUE(Exists("C:\\T\\busy.txt"));
  // One failure does not stop the deletion: the other file is gone although the result was false.
  EXPECT_FALSE(Exists("C:\\T\\free.txt"));
}

TEST_F(DeleteDirTreeTest, PatternDeletesMatchingFilesOnlyAndKeepsSubdirectories) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\T", nullptr));
  // The directory's name matches the pattern too, so it survives only because directories are left
  // alone.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\T\\Sub.txt", nullptr));
  Write("C:\\T\\a.txt");
  Write("C:\\T\\b.doc");
  EXPECT_TRUE(DeleteDirTree("C:\\T\\*.txt", false, true, false));
  EXPECT_FALSE(Exists("C:\\T\\a.txt"));
  EXPECT_TRUE(Exists("C:\\T\\b.doc"));
  EXPECT_TRUE(Exists("C:\\T\\Sub.txt"));
}

TEST_F(DeleteDirTreeTest, MissingDirectoryAndRemoverCallback) {
  // A missing directory is a failure, whereas a pattern that finds nothing, even in a missing
  // directory, counts as success.
  EXPECT_FALSE(DeleteDirTree("C:\\Missing", true, true, true));
  EXPECT_TRUE(DeleteDirTree("C:\\Missing\\*.*", false, true, true));

  ASSERT_TRUE(win::CreateDirectoryA("C:\\T", nullptr));
  ASSERT_TRUE(win::CreateDirectoryA("C:\\T\\Sub", nullptr));
  std::vector<std::string> asked;
  // Records each directory it is asked to remove but deletes nothing. It captures nothing, so the
  // list reaches it through the void pointer, and its refusal for the top directory makes the
  // whole call return false.
  auto remover = [](const std::string& dir, void* argument) {
    static_cast<std::vector<std::string>*>(argument)->push_back(dir);
    return dir != "C:\\T";
  };
  EXPECT_FALSE(DeleteDirTree("C:\\T", true, true, true, remover, &asked));
  // Subdirectories come before their parent, as a directory must be empty before it can go.
  EXPECT_EQ(asked, (std::vector<std::string>{"C:\\T\\Sub", "C:\\T"}));
  // Without deleteFiles only the directory itself is removed.
  EXPECT_FALSE(DeleteDirTree("C:\\T", true, false, false));
  // Sub is still there because the remover only noted it; it keeps C:\T from being empty, so the
  // plain removal above fails.
  EXPECT_TRUE(Exists("C:\\T\\Sub"));
}

class FileInfoTest : public MachineTest {};

TEST_F(FileInfoTest, VersionOfAPeFileAndNoneOfOtherFiles) {
  testsupport::PeSpec layout;
  testsupport::VersionBlockSpec block;
  // Each half packs two 16-bit numbers, high word first, so the pair stands for version 2.1.4.3.
  // Four different numbers reveal any swap of words or halves.
  block.fileVersionMS = 0x00020001;
  block.fileVersionLS = 0x00040003;
  layout.versionBlock = testsupport::BuildVersionBlock(block);
  const auto image = testsupport::BuildPe(layout);
  machine_.WriteHostFile("C:\\v.dll", std::string(image.bytes.begin(), image.bytes.end()));
  machine_.WriteHostFile("C:\\plain.txt", "text");

  win::VS_FIXEDFILEINFO info{};
  ASSERT_TRUE(ReadFileVersion("C:\\v.dll", info));
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.dwFileVersionMS, 0x00020001u);
  EXPECT_EQ(info.dwFileVersionLS, 0x00040003u);
  EXPECT_FALSE(ReadFileVersion("C:\\plain.txt", info));
  EXPECT_FALSE(ReadFileVersion("C:\\missing.dll", info));
}

TEST_F(FileInfoTest, WriteTimeOfFilesOnly) {
  machine_.WriteHostFile("C:\\f.txt", "x");
  win::HANDLE file =
      win::CreateFileA("C:\\f.txt", win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING, 0, 0);
  ASSERT_NE(file, win::INVALID_HANDLE_VALUE);
  win::FILETIME set;
  set.dwLowDateTime = 0x12345678;
  set.dwHighDateTime = 0x01C00000;
  ASSERT_TRUE(win::SetFileTime(file, nullptr, nullptr, &set));
  // Opened with share mode 0, the file is closed before its time is read back.
  win::CloseHandle(file);

  // Starts at 1, as it does before each failing call, so that a function leaving the variable
  // untouched is noticed. On success the high half goes into the upper 32 bits; on failure the
  // result must be 0.
  std::uint64_t time = 1;
  ASSERT_TRUE(ReadFileWriteTime("C:\\f.txt", time));
  EXPECT_EQ(time, 0x01C0000012345678ull);
  time = 1;
  EXPECT_FALSE(ReadFileWriteTime("C:\\WINNT", time));
  EXPECT_EQ(time, 0u);
  time = 1;
  EXPECT_FALSE(ReadFileWriteTime("C:\\none.txt", time));
  EXPECT_EQ(time, 0u);
}

}  // namespace
