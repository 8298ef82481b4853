// Reads the typed values of a JSON package description, naming the place of every error.
#include "programs/mksetup/jsonvalues.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace mksetup {

using nlohmann::json;

// Turns JSON nodes into typed values, and ends in node.Fail, which does not return, when a value
// has the wrong type, form or range. ReadInteger is the common base: the flag, enumeration,
// version range, colour and byte readers pass plain numbers on to it, and the ones taking numbers
// as text pass "0x" strings too. Names go through Lookup, and ReadFileTime checks a calendar text
// before MakeFileTime computes with it. The functions share no state, so they can be called in any
// order.
std::int64_t ReadInteger(const TNode& node, std::int64_t min, std::int64_t max) {
  const json& v = node.Value();
  std::int64_t result = 0;
  // Asked first because the library also counts unsigned values as integers; one above the signed
  // 64-bit range would wrap if read as int64. The comparison is made unsigned and so relies on max
  // not being negative.
  if (v.is_number_unsigned()) {
    std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(max)) node.Fail("the number is out of range");
    result = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    result = v.get<std::int64_t>();
  } else if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // 3 to 18 characters means "0x" and 1 to 16 digits, which fit in 64 bits, so std::stoull below
    // cannot overflow.
    if (s.size() < 3 || s.size() > 18 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
      node.Fail("expected a number or a hexadecimal string \"0x...\"");
    for (size_t i = 2; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i])))
        node.Fail("\"" + s + "\" is not a hexadecimal number");
    std::uint64_t u = std::stoull(s.substr(2), nullptr, 16);
    if (u > static_cast<std::uint64_t>(max)) node.Fail("the number is out of range");
    result = static_cast<std::int64_t>(u);
  } else {
    node.Fail("expected an integer");
  }
  // The branches above test at most the upper bound; min, and negative numbers, are checked here.
  if (result < min || result > max)
    node.Fail("the number " + std::to_string(result) + " is out of range (" + std::to_string(min) +
              " to " + std::to_string(max) + ")");
  return result;
}

bool ReadBool(const TNode& node) {
  if (!node.Value().is_boolean()) node.Fail("expected true or false");
  return node.Value().get<bool>();
}

namespace {

std::string Names(const TNameSet& names) {
  std::string list;
  for (const auto& entry : names)
    list += std::string(list.empty() ? "" : ", ") + entry.Name;
  return list;
}

// Compares names exactly, including case, and the first match wins. The node must already be known
// to hold a string, since get<std::string> throws the library's own error otherwise, without the
// JSON pointer.
std::uint32_t Lookup(const TNode& node, const TNameSet& names, const char* what) {
  const std::string name = node.Value().get<std::string>();
  for (const auto& entry : names)
    if (name == entry.Name) return entry.Value;
  node.Fail(std::string("unknown ") + what + " \"" + name + "\" (known: " + Names(names) + ")");
}

// A string starting with "0x" is read as a number and any other string as a name. An array inside
// an array ends in ReadInteger and fails there.
std::uint32_t FlagValue(const TNode& node, const TNameSet& names, std::uint32_t max) {
  if (node.Value().is_string() && node.Value().get<std::string>().rfind("0x", 0) != 0)
    return Lookup(node, names, "flag");
  return static_cast<std::uint32_t>(ReadInteger(node, 0, max));
}

// "major.minor" as a version word; a one-digit minor counts tenths (3.1 is 0x030A).
bool ParseVersionWord(const std::string& s, std::uint32_t& word) {
  unsigned major = 0, minor = 0;
  int used = 0;
  if (s == "0") {
    word = 0;
    return true;
  }
  size_t dot = s.find('.');
  if (dot == std::string::npos) {
    // %n stores how many characters were read and is not counted in sscanf's result. Comparing it
    // with the length rejects trailing text: "4x" reads 1 of 2 characters.
    if (std::sscanf(s.c_str(), "%3u%n", &major, &used) != 1 || used != static_cast<int>(s.size()))
      return false;
  } else {
    std::string minorText = s.substr(dot + 1);
    if (minorText.empty() || minorText.size() > 2) return false;
    for (char c : minorText)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (std::sscanf(s.substr(0, dot).c_str(), "%3u%n", &major, &used) != 1 ||
        used != static_cast<int>(dot))
      return false;
    // Two digits are taken as they stand, so "3.51" gives 51 and the word 0x0333, while "3.01"
    // gives 1.
    minor = std::stoul(minorText);
    if (minorText.size() == 1) minor *= 10;
  }
  // %3u lets through up to 999, but the major number has only the 8 bits above the minor.
  if (major > 255) return false;
  word = (major << 8) | minor;
  return true;
}

}  // namespace

// An empty array gives 0, and a repeated name changes nothing because the values are ORed. The
// limit max is applied to each number by itself, not to the combined result.
std::uint32_t ReadFlags(const TNode& node, const TNameSet& names, std::uint32_t max) {
  if (node.Value().is_array()) {
    std::uint32_t flags = 0;
    for (const TNode& element : node.Elements())
      flags |= FlagValue(element, names, max);
    return flags;
  }
  return FlagValue(node, names, max);
}

std::uint32_t ReadEnum(const TNode& node, const TNameSet& names, std::uint32_t max) {
  if (node.Value().is_string() && node.Value().get<std::string>().rfind("0x", 0) != 0)
    return Lookup(node, names, "name");
  return static_cast<std::uint32_t>(ReadInteger(node, 0, max));
}

std::uint32_t ReadVersionRange(const TNode& node) {
  if (!node.Value().is_string())
    return static_cast<std::uint32_t>(ReadInteger(node, 0, 0xFFFFFFFF));
  const std::string s = node.Value().get<std::string>();
  if (s == "0") return 0;
  if (s.rfind("0x", 0) == 0) return static_cast<std::uint32_t>(ReadInteger(node, 0, 0xFFFFFFFF));
  size_t comma = s.find(',');
  std::uint32_t win = 0, nt = 0;
  // Only the first comma splits the text; a second one stays in the NT half, which
  // ParseVersionWord then refuses. Either half may be "0".
  if (comma == std::string::npos || !ParseVersionWord(s.substr(0, comma), win) ||
      !ParseVersionWord(s.substr(comma + 1), nt))
    node.Fail("expected a version range \"WIN,NT\" such as \"4.0,3.51\" (\"0\" for none), got \"" +
              s + "\"");
  // NT goes in the high word: "4.0,3.51" gives 0x0400 and 0x0333, together 0x03330400.
  return (nt << 16) | win;
}

std::pair<std::int32_t, std::int32_t> ReadFileVersion(const TNode& node) {
  if (!node.Value().is_string()) node.Fail("expected a version \"a.b.c.d\"");
  const std::string s = node.Value().get<std::string>();
  unsigned part[4] = {0, 0, 0, 0};
  int used = 0;
  // Five digits at most keep each part from overflowing before it is compared with 0xFFFF. The
  // test of the first character refuses a leading blank or sign, which %u would accept.
  if (std::sscanf(s.c_str(), "%5u.%5u.%5u.%5u%n", &part[0], &part[1], &part[2], &part[3], &used) !=
          4 ||
      used != static_cast<int>(s.size()) || part[0] > 0xFFFF || part[1] > 0xFFFF ||
      part[2] > 0xFFFF || part[3] > 0xFFFF || !std::isdigit(static_cast<unsigned char>(s[0])))
    node.Fail("expected a version \"a.b.c.d\" of four numbers 0 to 65535, got \"" + s + "\"");
  return {static_cast<std::int32_t>((part[0] << 16) | part[1]),
          static_cast<std::int32_t>((part[2] << 16) | part[3])};
}

// Does not check its arguments; ReadFileTime does so before calling. Years are counted from March,
// which puts the leap day last, so January and February belong to the year before. 1970-01-01
// gives y 1969, era 4, yoe 369, doy 306 and doe 135080, hence daysSince1970 0; 1601-01-01 gives
// -134774 and so 0 ticks.
win::FILETIME MakeFileTime(int year, int month, int day, int hour, int minute, int second) {
  // Days from 1601-01-01 by the civil-from-days inverse (proleptic Gregorian calendar).
  int y = year - (month <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61 and so
  // on.
  int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  std::int64_t daysSince1970 = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  std::int64_t days = daysSince1970 + 134774;
  // A FILETIME counts units of 100 nanoseconds, 10000000 to the second.
  std::uint64_t ticks =
      (static_cast<std::uint64_t>(days) * 86400 + hour * 3600 + minute * 60 + second) * 10000000ULL;
  win::FILETIME ft;
  ft.dwLowDateTime = static_cast<win::DWORD>(ticks & 0xFFFFFFFF);
  ft.dwHighDateTime = static_cast<win::DWORD>(ticks >> 32);
  return ft;
}

win::FILETIME ReadFileTime(const TNode& node) {
  if (!node.Value().is_string()) {
    // Negative numbers and fractions are refused; an unsigned number is split into the two halves
    // unchanged.
    if (!node.Value().is_number_unsigned())
      node.Fail("expected \"YYYY-MM-DD HH:MM:SS\" or a number");
    std::uint64_t ticks = node.Value().get<std::uint64_t>();
    win::FILETIME ft;
    ft.dwLowDateTime = static_cast<win::DWORD>(ticks & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<win::DWORD>(ticks >> 32);
    return ft;
  }
  const std::string s = node.Value().get<std::string>();
  int year, month, day, hour, minute, second, used = 0;
  char sep = 0;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The length of 19 forces leading zeros, so "2024-1-5 ..." fails. The month is checked before it
  // indexes kDays, which allows 29 days in February; the leap year test follows separately.
  bool ok = std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &year, &month, &day, &sep, &hour,
                        &minute, &second, &used) == 7 &&
            used == static_cast<int>(s.size()) && s.size() == 19 && (sep == ' ' || sep == 'T') &&
            year >= 1601 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
            day <= kDays[month - 1] && hour <= 23 && minute <= 59 && second <= 59 && hour >= 0 &&
            minute >= 0 && second >= 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (ok && month == 2 && day == 29 && !leap) ok = false;
  if (!ok) node.Fail("expected a time \"YYYY-MM-DD HH:MM:SS\", got \"" + s + "\"");
  return MakeFileTime(year, month, day, hour, minute, second);
}

std::uint32_t ReadColor(const TNode& node) {
  if (node.Value().is_string() && node.Value().get<std::string>().rfind('#', 0) == 0) {
    const std::string s = node.Value().get<std::string>();
    bool ok = s.size() == 7;
    for (size_t i = 1; ok && i < s.size(); ++i)
      ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) node.Fail("expected a colour \"#RRGGBB\", got \"" + s + "\"");
    // "#FF8000" is read as 0xFF8000 and returned as 0x000080FF, red and blue having changed
    // places.
    std::uint32_t rgb = std::stoul(s.substr(1), nullptr, 16);
    // A colour value keeps red in the low byte.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  return static_cast<std::uint32_t>(ReadInteger(node, 0, 0xFFFFFFFF));
}

std::string ReadBytes(const TNode& node) {
  std::string bytes;
  if (node.Value().is_array()) {
    for (const TNode& element : node.Elements())
      bytes.push_back(static_cast<char>(ReadInteger(element, 0, 255)));
    return bytes;
  }
  if (!node.Value().is_string()) node.Fail("expected an array of bytes or a hexadecimal string");
  std::string digits;
  // Blanks are dropped before the digits are paired, so "1 23 4" is the two bytes 0x12 and 0x34.
  // An empty string gives no bytes.
  for (char c : node.Value().get<std::string>()) {
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      node.Fail(std::string("\"") + c + "\" is not a hexadecimal digit");
    digits += c;
  }
  if (digits.size() % 2) node.Fail("the hexadecimal string has an odd number of digits");
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

}  // namespace mksetup
