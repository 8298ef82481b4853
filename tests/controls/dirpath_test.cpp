// Path and text helpers of the directory controls, double-byte characters included.
#include "controls/dirpath.h"

#include <gtest/gtest.h>

#include "common/pathstr.h"

namespace {

// "程序" and a GBK character whose second byte is a backslash (0x5C).
const std::string kChinese = "\xB3\xCC\xD0\xF2";
const std::string kTrailBackslash = "\x81\x5C";

// For a network path the drive part is the server and share without the backslash that follows.
// Paths with neither a letter nor a server give an empty string, and the letter keeps its case.
TEST(DirPath, DrivePartOfDriveAndNetworkPaths) {
  struct {
    std::string path, drive;
  } cases[] = {
      {"C:\\Windows", "C:"},
      {"c:", "c:"},
      {"\\\\server\\share\\dir\\f", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"\\dir", ""},
      {"dir\\f", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractFileDrive(c.path), c.drive) << c.path;
}

TEST(DirPath, FileNameIsTheLastComponent) {
  EXPECT_EQ(ExtractFileName("C:\\A\\b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileName("C:b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileName("C:\\A\\"), "");
  EXPECT_EQ(ExtractFileName("plain"), "plain");
  // A search by single bytes would take the character's second byte for a separator and return an
  // empty name.
  EXPECT_EQ(ExtractFileName("C:\\" + kTrailBackslash), kTrailBackslash);
}

TEST(DirPath, CaseRulesChangeOnlyAsciiLetters) {
  EXPECT_EQ(LowerCaseFileName("Program Files\\" + kChinese), "program files\\" + kChinese);
  EXPECT_EQ(UpperCaseFileName("abc" + kChinese), "ABC" + kChinese);
  // "\x81" followed by 'a' is one double-byte character: its second byte stays.
  EXPECT_EQ(UpperCaseFileName("\x81"
                              "a"),
            "\x81"
            "a");
  // The literal is written in two pieces because "\x81a" would be read as one longer hex escape.
  // The final "a" is a second byte and does not count as a lower-case letter.
  EXPECT_FALSE(
      HasLowerCaseLetter("WINDOWS\x81"
                         "a"));
  EXPECT_TRUE(HasLowerCaseLetter("Windows"));
  EXPECT_TRUE(SameText("C:\\WinNT", "c:\\WINNT"));
  // Only letter case is ignored; a final backslash still makes the texts differ.
  EXPECT_FALSE(SameText("C:\\WinNT", "C:\\WinNT\\"));
}

TEST(DirPath, SplittingAndCountingNeverTakeASecondByteForABackslash) {
  EXPECT_EQ(SplitAtBackslashes("C:\\A\\B"), (std::vector<std::string>{"C:", "A", "B"}));
  // The first text holds the byte 0x5C twice, but only the second one separates components.
  EXPECT_EQ(SplitAtBackslashes("A" + kTrailBackslash + "\\B"),
            (std::vector<std::string>{"A" + kTrailBackslash, "B"}));
  EXPECT_EQ(CountBackslashes("C:\\A\\B\\"), 3);
  EXPECT_EQ(CountBackslashes(kTrailBackslash + "\\"), 1);
}

// Counting starts behind the drive part: in C:\A\B\C the first backslash counted is the one after
// A, so 1 gives C:\A. With a network path it starts after the share. A number beyond the last
// backslash gives the whole path.
TEST(DirPath, PathUpToTheNthBackslash) {
  struct {
    std::string directory;
    int n;
    std::string path;
  } cases[] = {
      {"C:\\A\\B\\C", 1, "C:\\A"},
      {"C:\\A\\B\\C", 2, "C:\\A\\B"},
      {"C:\\A\\B\\C", 5, "C:\\A\\B\\C"},
      {"\\\\server\\share\\d\\e", 1, "\\\\server\\share\\d"},
      {"C:\\" + kTrailBackslash + "\\B", 1, "C:\\" + kTrailBackslash},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PathUpToBackslash(c.directory, c.n), c.path) << c.directory << " " << c.n;
}

// Text is lowered when the volume does not preserve case, or when it preserves case without being
// case-sensitive and the name is all upper case. Roots are left out of both rules.
TEST(DirPath, FolderNamesShowInTheVolumesCase) {
  struct {
    const char* text;
    bool preserves, sensitive;
    const char* shown;
  } cases[] = {
      {"WINDOWS", true, false, "windows"},               // 8.3 upper case on a long-name volume
      {"Program Files", true, false, "Program Files"},   // has lower case: as stored
      {"Program Files", false, false, "program files"},  // volume without case: all lower
      {"WINDOWS", false, false, "windows"},
      {"WINDOWS", true, true, "WINDOWS"},  // case-sensitive volume: as stored
      {"C:\\", true, false, "C:\\"},       // a root keeps its form
      {"\\\\SERVER\\SHARE\\", false, false, "\\\\SERVER\\SHARE\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DirItemDisplayText(c.text, c.preserves, c.sensitive), c.shown) << c.text;
}

}  // namespace
