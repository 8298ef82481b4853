// The version filter of the setup and its entries, and the text of a version word.
#pragma once

#include <cstdint>
#include <string>

// The running Windows as the version filter sees it.
struct TRunningWindows {
  bool IsNTPlatform = false;
  std::uint16_t WindowsVersion = 0;  // major * 256 + minor
};

// Results of TestVersionRange.
constexpr int vrApplies = 0;
constexpr int vrNotForPlatform = 1;  // MinVersion is 0 in this platform's half
constexpr int vrNeedsNewer = 2;      // MinVersion is above the running version
constexpr int vrTooNew = 3;          // BeforeVersion is at or below the running version

// Tests a version range against the running Windows: takes the NT half (high word) or the
// 95 half (low word) of both fields and answers one of the results above (0 = applies).
int TestVersionRange(std::uint32_t minVersion, std::uint32_t beforeVersion,
                     const TRunningWindows& running);

// Formats a version word for messages: 0x0400 "4.0", 0x0333 "3.51", 0x030A "3.1",
// 0x0401 "4.01" (a minor part divisible by 10 is written with one digit).
std::string VersionText(std::uint16_t version);
