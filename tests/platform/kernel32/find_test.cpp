/*
 * Checks wildcard search in an emulated folder: which names a pattern yields, in what order, and
 * what each entry says about its file. The fixture fills one folder, and a helper joins all names
 * of a search into one string that a table can compare.
 */
#include "platform/kernel32/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "testsupport/machine_fixture.h"

namespace {

class FindTest : public testsupport::MachineTest {
 protected:
  // Each file contains its own name, so its size is known from the name.
  void SetUp() override {
    ASSERT_TRUE(win::CreateDirectoryA("C:\\dir", nullptr));
    ASSERT_TRUE(win::CreateDirectoryA("C:\\dir\\Sub Folder", nullptr));
    for (const char* name : {"readme.txt", "SETUP.1", "SETUP.10", "noext", "page.html", "a.b.txt",
                             "Long Document.txt"})
      machine_.WriteHostFile(std::string("C:\\dir\\") + name, name);
  }

  // The names a search yields, in order, or the error.
  std::string Find(const std::string& pattern) {
    win::WIN32_FIND_DATAA data;
    win::HANDLE h = win::FindFirstFileA(pattern, &data);
    if (h == win::INVALID_HANDLE_VALUE) return "error " + std::to_string(win::GetLastError());
    std::string names;
    // The first entry comes with the opening call, so it is taken before the next is asked for.
    do {
      names += (names.empty() ? "" : "|") + std::string(data.cFileName);
    } while (win::FindNextFileA(h, &data));
    // Running out of entries is the one proper end; another error would mean that the search broke
    // off.
    EXPECT_EQ(win::GetLastError(), win::ERROR_NO_MORE_FILES);
    EXPECT_TRUE(win::FindClose(h));
    return names;
  }
};

// Names come back sorted without regard to case. "*." picks names without an extension, folders
// included. Error 2 means nothing matched, error 3 that the folder is missing.
TEST_F(FindTest, Patterns) {
  struct {
    const char* pattern;
    const char* names;
  } cases[] = {
      {"C:\\dir\\*",
       ".|..|a.b.txt|Long Document.txt|noext|page.html|readme.txt|SETUP.1|SETUP.10|Sub Folder"},
      {"C:\\dir\\*.*",
       ".|..|a.b.txt|Long Document.txt|noext|page.html|readme.txt|SETUP.1|SETUP.10|Sub Folder"},
      {"C:\\dir\\*.txt", "a.b.txt|Long Document.txt|readme.txt"},
      {"C:\\dir\\*.", ".|..|noext|Sub Folder"},
      {"C:\\dir\\setup.?", "SETUP.1"},
      {"C:\\dir\\SETUP.*", "SETUP.1|SETUP.10"},
      {"C:\\dir\\*.htm", "page.html"},  // matched through its 8.3 alias PAGE~1.HTM
      {"C:\\dir\\LONGDO~1.TXT", "Long Document.txt"},
      {"C:\\dir\\readme.txt", "readme.txt"},
      {"C:\\DIR", "dir"},
      {"C:\\dir\\*.zip", "error 2"},
      {"C:\\nodir\\*", "error 3"},
      {"C:\\dir\\", "error 2"},
      {"C:\\*", "dir|Program Files|TEMP|WINNT"},  // a root has no "." and ".."
  };
  for (const auto& c : cases)
    EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;
}

TEST_F(FindTest, EntryData) {
  win::WIN32_FIND_DATAA data;
  win::HANDLE h = win::FindFirstFileA("C:\\dir\\Long*", &data);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "Long Document.txt");
  EXPECT_STREQ(data.cAlternateFileName, "LONGDO~1.TXT");
  // "Long Document.txt" has 17 characters, so 17 bytes.
  EXPECT_EQ(data.nFileSizeLow, std::string("Long Document.txt").size());
  EXPECT_EQ(data.dwFileAttributes, win::FILE_ATTRIBUTE_ARCHIVE);
  win::FindClose(h);
  h = win::FindFirstFileA("C:\\dir\\readme.txt", &data);
  EXPECT_STREQ(data.cAlternateFileName, "");  // a legal 8.3 name has no alias
  win::FindClose(h);
  h = win::FindFirstFileA("C:\\dir\\Sub*", &data);
  EXPECT_EQ(data.dwFileAttributes, win::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(data.nFileSizeLow, 0u);
  // A value that is not an open search is refused, and the real handle remains usable for the
  // close below.
  EXPECT_FALSE(win::FindClose(h + 4));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
  win::FindClose(h);
}

}  // namespace
