// The version filter and version texts.
#include "setup/versionrange.h"

#include <cstdio>

// Answers are decided in a fixed order, so an entry that is both below its minimum and above its
// limit reports vrNeedsNewer.
int TestVersionRange(std::uint32_t minVersion, std::uint32_t beforeVersion,
                     const TRunningWindows& running) {
  const int shift = running.IsNTPlatform ? 16 : 0;
  const auto min = static_cast<std::uint16_t>(minVersion >> shift);
  const auto before = static_cast<std::uint16_t>(beforeVersion >> shift);
  const std::uint16_t cur = running.WindowsVersion;
  if (min == 0) return vrNotForPlatform;
  if (min > cur) return vrNeedsNewer;
  // A limit of 0 means no upper bound; the limit itself is excluded, so running 0x0400 against
  // 0x0400 is too new.
  if (before != 0 && before <= cur) return vrTooNew;
  return vrApplies;
}

std::string VersionText(std::uint16_t version) {
  const int major = version >> 8;
  int minor = version & 0xFF;
  int digits = 2;
  if (minor % 10 == 0) {
    minor /= 10;
    digits = 1;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d.%.*d", major, digits, minor);
  return text;
}
