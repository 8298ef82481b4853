// Path shortening: each step drops one leading directory, then the drive and the "...".
#include "controls/shortenpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One pixel per byte keeps the widths in the table readable.
int Length(std::string_view text) {
  return static_cast<int>(text.size());
}

struct ShortenCase {
  const char* path;
  int maxWidth;
  const char* expected;
};

const ShortenCase kCases[] = {
    // Fits: unchanged.
    {"C:\\Program Files\\App\\Data\\file.dat", 34, "C:\\Program Files\\App\\Data\\file.dat"},
    // Drive path, one row per step.
    {"C:\\Program Files\\App\\Data\\file.dat", 33, "C:\\...\\App\\Data\\file.dat"},
    {"C:\\Program Files\\App\\Data\\file.dat", 23, "C:\\...\\Data\\file.dat"},
    {"C:\\Program Files\\App\\Data\\file.dat", 19, "C:\\...\\file.dat"},
    {"C:\\Program Files\\App\\Data\\file.dat", 14, "...\\file.dat"},
    {"C:\\Program Files\\App\\Data\\file.dat", 11, "file.dat"},
    {"C:\\Program Files\\App\\Data\\file.dat", 0, "file.dat"},
    // Network path: the first step only lengthens, so it is never the result.
    {"\\\\server\\share\\dir\\f", 20, "\\\\server\\share\\dir\\f"},
    {"\\\\server\\share\\dir\\f", 19, "\\...\\share\\dir\\f"},
    {"\\\\server\\share\\dir\\f", 15, "\\...\\dir\\f"},
    {"\\\\server\\share\\dir\\f", 9, "\\...\\f"},
    {"\\\\server\\share\\dir\\f", 5, "...\\f"},
    {"\\\\server\\share\\dir\\f", 4, "f"},
    // A bare file name is never shortened.
    {"averyveryverylongname.txt", 3, "averyveryverylongname.txt"},
    // Drive-relative and root-only forms; a lone root backslash goes before the drive.
    {"C:file.txt", 5, "file.txt"},
    {"C:\\file.txt", 10, "C:file.txt"},
    {"C:\\file.txt", 9, "file.txt"},
    {"\\dir\\f", 5, "...\\f"},
    {"\\dir\\f", 4, "f"},
    {"dir\\sub\\f", 8, "...\\f"},
    {"dir\\sub\\f", 4, "f"},
    // A directory named with a leading dot is taken for an earlier "...\", as it is drawn.
    {"C:\\.a\\b\\c\\f", 10, "C:\\...\\c\\f"},
    // Double-byte names are measured, not split.
    {"C:\\\xB3\xCC\xD0\xF2\\\xCE\xC4\xBC\xFE\\a.txt", 17, "C:\\...\\\xCE\xC4\xBC\xFE\\a.txt"},
};

TEST(ShortenPath, ShortensStepByStepUntilTheTextFits) {
  for (const auto& c : kCases) {
    EXPECT_EQ(ShortenPath(c.path, Length, c.maxWidth), c.expected)
        << c.path << " in " << c.maxWidth;
  }
}

TEST(ShortenPath, MeasuresEveryCandidateWithTheGivenFunction) {
  std::vector<std::string> measured;
  auto width = [&](std::string_view text) {
    measured.emplace_back(text);
    return Length(text);
  };
  ShortenPath("C:\\a\\b\\f", width, 6);
  EXPECT_EQ(measured,
            (std::vector<std::string>{"C:\\a\\b\\f", "C:\\...\\b\\f", "C:\\...\\f", "...\\f"}));
}

}  // namespace
