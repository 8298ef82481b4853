// FILETIME (100-nanosecond ticks since 1601-01-01 UTC), SYSTEMTIME and the conversions
// between them, the host's time and the machine's local time (its profile's time zone).
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/base/wintypes.h"

namespace win {

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

std::int64_t FileTimeToTicks(const FILETIME& ft);
FILETIME TicksToFileTime(std::int64_t ticks);
FILETIME UnixToFileTime(const timespec& ts);
timespec FileTimeToUnix(const FILETIME& ft);
FILETIME CurrentFileTime();

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
// Fails with ERROR_INVALID_PARAMETER for times from the year 30828 on.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// Fails with ERROR_INVALID_PARAMETER for fields out of range (month 13, 30 February, ...).
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
void GetSystemTime(SYSTEMTIME* systemTime);
void GetLocalTime(SYSTEMTIME* systemTime);
void GetSystemTimeAsFileTime(FILETIME* fileTime);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

}  // namespace win
