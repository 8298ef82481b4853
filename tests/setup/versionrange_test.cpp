// Tests of the version filter and the version text.
#include "setup/versionrange.h"

#include <gtest/gtest.h>

namespace {

const TRunningWindows win95{false, 0x0400};
const TRunningWindows win98{false, 0x040A};
const TRunningWindows nt351{true, 0x0333};
const TRunningWindows nt4{true, 0x0400};
const TRunningWindows win2000{true, 0x0500};

TEST(TestVersionRange, Table) {
  struct TCase {
    std::uint32_t Min;
    std::uint32_t Before;
    TRunningWindows Running;
    int Expected;
  } cases[] = {
      // Windows 4.0 only, nothing on NT.
      {0x00000400, 0, nt351, vrNotForPlatform},
      {0x00000400, 0, nt4, vrNotForPlatform},
      {0x00000400, 0, win2000, vrNotForPlatform},
      {0x00000400, 0, win95, vrApplies},
      // 95 and NT 3.51, but before NT 4.0: equal and higher NT versions are too new.
      {0x03330400, 0x04000000, win95, vrApplies},
      {0x03330400, 0x04000000, nt351, vrApplies},
      {0x03330400, 0x04000000, nt4, vrTooNew},
      {0x03330400, 0x04000000, win2000, vrTooNew},
      // NT only.
      {0x04000000, 0, win95, vrNotForPlatform},
      {0x04000000, 0, nt4, vrApplies},
      {0x04000000, 0, nt351, vrNeedsNewer},
      // A newer 95-family version needed; the minor part counts.
      {0x0000040A, 0, win95, vrNeedsNewer},
      {0x0000040A, 0, win98, vrApplies},
      // Before equal to the running version already excludes it.
      {0x00000400, 0x0000040A, win98, vrTooNew},
      {0x00000400, 0x0000040B, win98, vrApplies},
      // Compared unsigned: a high word of 0x8000 is a (very new) version, not negative.
      {0x80000000, 0, win2000, vrNeedsNewer},
      {0x03330333, 0x80008000, win2000, vrApplies},
      // The other platform's half never matters.
      {0x00010400, 0x00020000, win95, vrApplies},
  };
  int row = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "row " << row++ << std::hex << " min 0x" << c.Min << " before 0x" << c.Before);
    EXPECT_EQ(TestVersionRange(c.Min, c.Before, c.Running), c.Expected);
  }
}

TEST(VersionText, Table) {
  struct TCase {
    std::uint16_t Version;
    const char* Expected;
  } cases[] = {
      {0x0400, "4.0"},  {0x0333, "3.51"}, {0x030A, "3.1"},   {0x0401, "4.01"},
      {0x0414, "4.2"},  {0x0500, "5.0"},  {0x0363, "3.99"},  {0xFFFF, "255.255"},
      {0x0064, "0.10"}, {0x0000, "0.0"},  {0x0A05, "10.05"}, {0x0432, "4.5"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(VersionText(c.Version), c.Expected) << c.Version;
}

}  // namespace
