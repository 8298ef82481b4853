// The second reader of an open machine file: it reads at offsets without moving the handle's
// position, outlives the handle, and is refused for handles that cannot read.
#include "platform/kernel32/hostreader.h"

#include <string>

#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;
using win::DWORD;
using win::HANDLE;

class HostReaderTest : public MachineTest {
 protected:
  // Returns INVALID_HANDLE_VALUE on failure, so callers assert on the handle before using it.
  static HANDLE Open(const std::string& path, DWORD access, DWORD disposition) {
    return win::CreateFileA(path, access, win::FILE_SHARE_READ, nullptr, disposition, 0, 0);
  }
};

TEST_F(HostReaderTest, ReadsAtOffsetsWithoutMovingTheHandleAndOutlivesIt) {
  const HANDLE writer = Open("C:\\data.bin", win::GENERIC_WRITE, win::CREATE_NEW);
  ASSERT_NE(writer, win::INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(win::WriteFile(writer, "0123456789", 10, &done, nullptr));
  // Must come before the next open: that one shares reading only, which by Windows sharing rules
  // conflicts with a handle still open for writing.
  win::CloseHandle(writer);

  const HANDLE file = Open("C:\\data.bin", win::GENERIC_READ, win::OPEN_EXISTING);
  ASSERT_NE(file, win::INVALID_HANDLE_VALUE);
  char head[3] = {};
  // Moves the handle's position to 3, so that a later shift caused by the copy can be noticed.
  ASSERT_TRUE(win::ReadFile(file, head, 3, &done, nullptr));
  host::File copy;
  ASSERT_TRUE(win::DuplicateForReading(file, copy));
  char at[4] = {};
  std::size_t got = 0;
  // ReadAt gives 0 on success and the byte count in got; four bytes from offset 6 are exactly the
  // last four of the ten.
  ASSERT_EQ(copy.ReadAt(6, at, 4, got), 0);
  EXPECT_EQ(std::string(at, got), "6789");
  // The handle goes on where it was.
  char next[3] = {};
  // Had ReadAt moved the shared position to 10, this read would find the end of the file instead
  // of "345".
  ASSERT_TRUE(win::ReadFile(file, next, 3, &done, nullptr));
  EXPECT_EQ(std::string(next, done), "345");
  win::CloseHandle(file);
  ASSERT_EQ(copy.ReadAt(0, at, 2, got), 0);
  EXPECT_EQ(std::string(at, got), "01");
}

TEST_F(HostReaderTest, RefusesHandlesThatCannotRead) {
  host::File copy;
  const HANDLE writer = Open("C:\\out.bin", win::GENERIC_WRITE, win::CREATE_NEW);
  ASSERT_NE(writer, win::INVALID_HANDLE_VALUE);
  struct Case {
    const char* name;
    HANDLE handle;
    DWORD error;
  } cases[] = {
      {"opened for writing", writer, win::ERROR_ACCESS_DENIED},
      {"no handle", win::INVALID_HANDLE_VALUE, win::ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    // Clears the code left by the case before, so the expected error must come from this call.
    win::SetLastError(0);
    EXPECT_FALSE(win::DuplicateForReading(c.handle, copy)) << c.name;
    EXPECT_EQ(win::GetLastError(), c.error) << c.name;
    // The same copy serves both cases, so a refusal must leave it closed.
    EXPECT_FALSE(copy.IsOpen()) << c.name;
  }
  win::CloseHandle(writer);
}

}  // namespace
