/*
 * Checks the path queries on simulated machines: one table runs each path through the attribute
 * query and the two yes-or-no functions built around the same question, and a second test watches
 * the process-wide error mode.
 */
#include "common/fileattr.h"

#include <gtest/gtest.h>

#include "platform/kernel32/files.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

// The failure value has every bit set, the directory bit included, so it has to be ruled out
// before any single attribute is tested.
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

TEST(QueryPathAttributes, TrailingSeparatorAndRoots) {
  testsupport::TempMachine machine("nt4");
  struct Case {
    const char* path;
    bool exists, directory;
  };
  const Case cases[] = {
      {"C:\\", true, true},         // a drive root is queried as it is
      {"C:\\WINNT\\", true, true},  // one trailing separator goes
      {"C:\\WINNT", true, true},
      {"c:\\winnt\\WIN.INI", true, false},
      {"C:\\WINNT\\WIN.INI\\", true, false},
      {"C:\\Missing", false, false},
      {"C:\\Missing\\", false, false},
      {"Q:\\", false, false},  // no such drive
      {"A:\\", false, false},  // a floppy drive without a disk
      {"", false, false},
  };
  for (const Case& c : cases) {
    std::uint32_t attributes = QueryPathAttributes(c.path);
    EXPECT_EQ(attributes != kFailed, c.exists) << c.path;
    EXPECT_EQ(IsExistingPath(c.path), c.exists) << c.path;
    EXPECT_EQ(IsExistingDir(c.path), c.directory) << c.path;
  }
}

TEST(QueryPathAttributes, RestoresTheErrorMode) {
  testsupport::TempMachine machine("win95");
  SetErrorMode(SEM_NOOPENFILEERRORBOX);
  QueryPathAttributes("A:\\");
  QueryPathAttributes("C:\\WINDOWS");
  // SetErrorMode returns the mode it replaces, so this call reads what the two queries left
  // behind.
  EXPECT_EQ(SetErrorMode(0), SEM_NOOPENFILEERRORBOX);
}

}  // namespace
