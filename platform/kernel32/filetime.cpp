/*
 * Converts between 64-bit tick counts, host timespecs, the two halves of a FILETIME and calendar
 * fields. The conversions meet in a signed tick count: FileTimeToTicks and TicksToFileTime pack
 * and unpack it, and the calendar side splits it into whole days, handled by the two civil-date
 * helpers, and a rest within the day. The current time comes from the host as UTC, and the
 * machine's bias is applied only for local time.
 */
#include "platform/kernel32/filetime.h"

#include "platform/base/lasterror.h"
#include "platform/host/environment.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kUnixEpoch = 116444736000000000LL;  // 1970-01-01 in ticks
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;

// Days since 1601-01-01 for a date of the Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at a year's end: January 1601 becomes
  // month 10 of year 1600. That gives era 4, yoe 0 and doy 306, hence 584388 + 306 - 719468 +
  // 134774 = 0 days.
  y -= m <= 2;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 134774;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468 - 134774;
  // Division truncates toward zero, so a negative day count is first lowered by 146096 to round
  // the era down and keep doe within 0 to 146096.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out leap days: doe 1460, the last day of the first four-year group, gives
  // (1460 - 1) / 365 = 3, not 4.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// The bias is in minutes and is what must be added to local time to reach UTC, so -480 puts local
// time eight hours ahead.
std::int64_t BiasTicks() {
  return static_cast<std::int64_t>(CurrentMachine().TimeZoneBias()) * 60 * kTicksPerSecond;
}

bool IsLeap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::int64_t FileTimeToTicks(const FILETIME& ft) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                   ft.dwLowDateTime);
}

FILETIME TicksToFileTime(std::int64_t ticks) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return ft;
}

FILETIME UnixToFileTime(const timespec& ts) {
  return TicksToFileTime(kUnixEpoch + static_cast<std::int64_t>(ts.tv_sec) * kTicksPerSecond +
                         ts.tv_nsec / 100);
}

timespec FileTimeToUnix(const FILETIME& ft) {
  std::int64_t t = FileTimeToTicks(ft) - kUnixEpoch;
  std::int64_t sec = t / kTicksPerSecond, rem = t % kTicksPerSecond;
  // One tick before 1970 gives sec 0 and rem -1; the borrow makes it second -1 with 999999900
  // nanoseconds, as tv_nsec must not be negative.
  if (rem < 0) {
    rem += kTicksPerSecond;
    --sec;
  }
  timespec ts;
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>(rem * 100);
  return ts;
}

FILETIME CurrentFileTime() {
  return UnixToFileTime(host::Now());
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  *localFileTime = TicksToFileTime(FileTimeToTicks(*fileTime) - BiasTicks());
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
  *fileTime = TicksToFileTime(FileTimeToTicks(*localFileTime) + BiasTicks());
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* st) {
  std::int64_t ticks = FileTimeToTicks(*fileTime);
  if (ticks < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::int64_t days = ticks / kTicksPerDay, rest = ticks % kTicksPerDay;
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  if (y >= 30828) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  st->wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
  st->wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  st->wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* fileTime) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool ok = st->wYear >= 1601 && st->wYear <= 30827 && st->wMonth >= 1 && st->wMonth <= 12 &&
            st->wDay >= 1 && st->wHour < 24 && st->wMinute < 60 && st->wSecond < 60 &&
            st->wMilliseconds < 1000;
  // The month is known to be 1 to 12 here, so it can index kDays; looking up the day limit earlier
  // could read outside the table.
  if (ok) {
    unsigned days = kDays[st->wMonth - 1] + (st->wMonth == 2 && IsLeap(st->wYear) ? 1 : 0);
    ok = st->wDay <= days;
  }
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::int64_t ticks = DaysFromCivil(st->wYear, st->wMonth, st->wDay) * kTicksPerDay +
                       ((st->wHour * 60 + st->wMinute) * 60 + st->wSecond) * kTicksPerSecond +
                       st->wMilliseconds * 10000LL;
  *fileTime = TicksToFileTime(ticks);
  return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* fileTime) {
  *fileTime = CurrentFileTime();
}

void GetSystemTime(SYSTEMTIME* st) {
  FILETIME now = CurrentFileTime();
  FileTimeToSystemTime(&now, st);
}

void GetLocalTime(SYSTEMTIME* st) {
  FILETIME now = CurrentFileTime(), local;
  // Shifting the ticks before splitting them lets the date roll over with the hour.
  FileTimeToLocalFileTime(&now, &local);
  FileTimeToSystemTime(&local, st);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  std::int64_t x = FileTimeToTicks(*a), y = FileTimeToTicks(*b);
  // Compared rather than subtracted, since a 64-bit difference need not fit a LONG.
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace win
