#include "platform/machine/filetable.h"

#include <gtest/gtest.h>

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
  table.Rename("a", "n");
  for (const char* moved : {"n", "n/x", "n/y/z"})
    EXPECT_TRUE(table.Attributes(moved)) << moved;
  for (const char* gone : {"a", "a/x", "a/y/z"})
    EXPECT_FALSE(table.Attributes(gone)) << gone;
  for (const char* kept : {"a_b", "ab", "a0", "a%", "A/x"})
    EXPECT_TRUE(table.Attributes(kept)) << kept;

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

}  // namespace
