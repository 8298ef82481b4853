// The host's files and folders as host/ offers them: open modes, reads at an offset, folder
// making, first lines and folder listings.
#include "platform/host/filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/filehead.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempFolder;

// A failed read is reported with the path but does not stop the test: an ASSERT cannot be used in
// a function that returns a value. The caller then compares whatever `content` holds.
std::string Content(const std::string& path) {
  std::string content;
  EXPECT_EQ(host::ReadFile(path, content), 0) << path;
  return content;
}

// The four flags stand in the order create, exclusive, truncate, append, which is how the rows of
// the table below must be read.
host::OpenMode Mode(host::Access access, bool create, bool exclusive, bool truncate, bool append,
                    bool folder = false) {
  host::OpenMode mode;
  mode.access = access;
  mode.create = create;
  mode.exclusive = exclusive;
  mode.truncate = truncate;
  mode.append = append;
  mode.folder = folder;
  return mode;
}

TEST(HostFiles, OpenModesDecideWhatAWriteLeaves) {
  const struct {
    const char* name;
    bool exists;
    // Where `error` is not 0 but the file exists, `after` is "old": a refused open must leave the
    // content untouched.
    host::OpenMode mode;
    int error;
    const char* after;  // the file after writing "ab" (when the open worked)
  } cases[] = {
      {"read a missing file", false, Mode(host::Access::kRead, false, false, false, false), ENOENT,
       nullptr},
      {"create a new file", false, Mode(host::Access::kWrite, true, true, false, false), 0, "ab"},
      {"create exclusively over a file", true, Mode(host::Access::kWrite, true, true, false, false),
       EEXIST, "old"},
      {"overwrite in place", true, Mode(host::Access::kReadWrite, false, false, false, false), 0,
       "abd"},
      {"truncate", true, Mode(host::Access::kWrite, false, false, true, false), 0, "ab"},
      {"append", true, Mode(host::Access::kWrite, false, false, false, true), 0, "oldab"},
      {"open a file as a folder", true, Mode(host::Access::kRead, false, false, false, false, true),
       ENOTDIR, "old"},
  };
  for (const auto& c : cases) {
    // A new folder for each row, so that the file one row leaves cannot decide whether the next
    // one finds "f".
    TempFolder folder;
    const std::string path = folder.Path() + "/f";
    if (c.exists) {
      // Three bytes against the two written later, so the modes can be told apart: in place gives
      // "abd", truncated "ab", appended "oldab".
      ASSERT_EQ(host::WriteFile(path, "old"), 0);
    }
    host::File file;
    EXPECT_EQ(file.Open(path, c.mode), c.error) << c.name;
    EXPECT_EQ(file.IsOpen(), c.error == 0) << c.name;
    if (file.IsOpen()) {
      std::size_t done = 0;
      EXPECT_EQ(file.Write("ab", 2, done), 0) << c.name;
      EXPECT_EQ(done, 2u) << c.name;
      // Closed here rather than at the end of the scope, so that the result is checked and the
      // file is read back only afterwards.
      EXPECT_EQ(file.Close(), 0) << c.name;
    }
    if (c.after) {
      EXPECT_EQ(Content(path), c.after) << c.name;
    }
  }
}

TEST(HostFiles, ReadAtStopsAtTheEndAndANullTimeStaysAsItIs) {
  TempFolder folder;
  const std::string path = folder.Path() + "/f";
  ASSERT_EQ(host::WriteFile(path, "0123456789"), 0);
  host::File file;
  ASSERT_EQ(file.Open(path, Mode(host::Access::kReadWrite, false, false, false, false)), 0);
  char buffer[8] = {};
  std::size_t done = 0;
  // Only 10 - 6 = 4 bytes are left for a buffer of 8: a short read at the end is a success, and
  // `done` tells how much of the buffer counts.
  EXPECT_EQ(file.ReadAt(6, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), "6789");
  // Starts at a value no position can have, so the 0 expected below must come from Seek.
  std::int64_t position = -1;
  EXPECT_EQ(file.Seek(0, host::Whence::kCurrent, position), 0);
  EXPECT_EQ(position, 0);  // a read at an offset leaves the position alone

  // A fixed time long past: if the later call with a null write time set it to the present, the
  // comparison would show it.
  const timespec written{1000000000, 0};
  ASSERT_EQ(file.SetTimes(nullptr, &written), 0);
  host::FileStatus before;
  ASSERT_EQ(file.Status(before), 0);
  const timespec accessed{1100000000, 500};
  ASSERT_EQ(file.SetTimes(&accessed, nullptr), 0);
  host::FileStatus after;
  ASSERT_EQ(file.Status(after), 0);
  EXPECT_EQ(after.writeTime.tv_sec, written.tv_sec);
  EXPECT_EQ(after.accessTime.tv_sec, accessed.tv_sec);
  EXPECT_EQ(after.size, 10);
  EXPECT_TRUE(after.IsFile());
}

TEST(HostFiles, MakeFoldersNamesTheFolderThatCouldNotBeMade) {
  TempFolder folder;
  ASSERT_EQ(host::MakeFolders(folder.Path() + "/a/b/c"), 0);
  EXPECT_TRUE(host::IsFolder(folder.Path() + "/a/b/c"));
  EXPECT_EQ(host::MakeFolders(folder.Path() + "/a/b"), 0);  // existing folders are fine
  ASSERT_EQ(host::WriteFile(folder.Path() + "/file", "x"), 0);
  std::string part;
  // "/file" exists but is a plain file, so the first folder that cannot be made is "/file/d".
  // `part` names that one, neither the file nor the whole path asked for.
  EXPECT_EQ(host::MakeFolders(folder.Path() + "/file/d/e", &part), ENOTDIR);
  EXPECT_EQ(part, folder.Path() + "/file/d");
}

TEST(HostFiles, FirstLineAndFolderListing) {
  TempFolder folder;
  const std::string longLine(10000, 'x');  // longer than one read
  ASSERT_EQ(host::WriteFile(folder.Path() + "/script", longLine + "\nsecond\n"), 0);
  ASSERT_EQ(host::WriteFile(folder.Path() + "/empty", ""), 0);
  std::string line;
  EXPECT_EQ(host::ReadFirstLine(folder.Path() + "/script", line), 0);
  EXPECT_EQ(line, longLine);
  // `line` still holds the 10000 characters of the read before, so this also shows that an empty
  // file clears it.
  EXPECT_EQ(host::ReadFirstLine(folder.Path() + "/empty", line), 0);
  EXPECT_EQ(line, "");
  EXPECT_EQ(host::ReadFirstLine(folder.Path() + "/missing", line), ENOENT);

  std::vector<std::string> names;
  ASSERT_EQ(host::ListFolder(folder.Path(), names), 0);
  // A folder's entries come in no promised order. The exact comparison after sorting also shows
  // that "." and ".." are not listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "script"}));
  EXPECT_EQ(host::ListFolder(folder.Path() + "/script", names), ENOTDIR);
}

// Reading a FIFO would wait for a writer for ever: every way in refuses it at once.
TEST(HostFiles, AFifoIsNeitherOpenedNorRead) {
  TempFolder folder;
  const std::string fifo = folder.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  std::string content;
  EXPECT_EQ(host::ReadFile(fifo, content), EACCES);
  EXPECT_EQ(host::WriteFile(fifo, "x"), EACCES);
  // FileHead returns the bytes themselves and no error code, so the refusal shows as an empty
  // text.
  EXPECT_EQ(host::FileHead(fifo, 4), "");
  // Making a new file where the FIFO is (or a link to it) is refused the same way, and a new
  // file made beside it is a plain file that can be written at once.
  ASSERT_EQ(symlink(fifo.c_str(), (folder.Path() + "/link").c_str()), 0);
  host::OpenMode create;
  create.access = host::Access::kWrite;
  // With `exclusive` set, a name already taken by a plain file gives EEXIST, as the last line of
  // this test shows. The FIFO must give EACCES instead, also when reached through the link.
  create.create = create.exclusive = true;
  for (const char* name : {"/fifo", "/link"}) {
    host::File file;
    EXPECT_EQ(file.Open(folder.Path() + name, create), EACCES) << name;
  }
  host::File made;
  ASSERT_EQ(made.Open(folder.Path() + "/new", create), 0);
  std::size_t done = 0;
  EXPECT_EQ(made.Write("ab", 2, done), 0);
  EXPECT_EQ(done, 2u);
  // The name is now taken by the plain file just made, so the same mode that succeeded above
  // fails.
  EXPECT_EQ(made.Open(folder.Path() + "/new", create), EEXIST);
}

}  // namespace
