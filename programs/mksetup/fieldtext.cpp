// The texts of field values as the dump shows them.
#include "programs/mksetup/fieldtext.h"

#include <cstdio>
#include <ctime>

#include "platform/base/codepage.h"
#include "setup/versionrange.h"

namespace mksetup {

std::string FlagNames(std::uint32_t value, const TNameSet& names) {
  std::string text;
  std::uint32_t named = 0;
  for (const TNamedValue& entry : names) {
    // A name counts only when all its bits are set and none was already named, so table order
    // decides between overlapping names. With A=1 and B=2, 0x13 gives A|B|0x00000010.
    if ((value & entry.Value) == entry.Value && entry.Value != 0 && !(named & entry.Value)) {
      text += std::string(text.empty() ? "" : "|") + entry.Name;
      named |= entry.Value;
    }
  }
  if (value & ~named) text += (text.empty() ? "" : "|") + HexText(value & ~named);
  return text.empty() ? "-" : text;
}

std::string EnumName(std::uint32_t value, const TNameSet& names) {
  for (const TNamedValue& entry : names)
    if (entry.Value == value) return entry.Name;
  return std::to_string(value);
}

std::string QuotedText(const std::string& ansi) {
  std::string text;
  // Escaping follows the conversion: in UTF-8 no byte of a multi-byte character can equal NUL, CR
  // or LF.
  for (char c : win::AnsiToUtf8(ansi)) {
    if (c == '\0')
      text += "\\0";
    else if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else
      text += c;
  }
  return "\"" + text + "\"";
}

std::string VersionRangeText(std::uint32_t range) {
  if (range == 0) return "0";
  // The low word is the Windows version, the high word NT: 0x03330400 splits into 0x0400 and
  // 0x0333, shown as 4.0,3.51.
  const std::uint16_t halves[2] = {static_cast<std::uint16_t>(range & 0xFFFF),
                                   static_cast<std::uint16_t>(range >> 16)};
  std::string text;
  for (std::uint16_t word : halves) {
    // One such half turns the whole range into hex, dropping any text already built.
    if ((word & 0xFF) > 99) return HexText(range);  // a minor part "major.minor" cannot hold
    text += (text.empty() ? "" : ",") + (word == 0 ? std::string("0") : VersionText(word));
  }
  return text;
}

std::string FileTimeText(const win::FILETIME& ft) {
  std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // A time between whole seconds shows as the number, which a description takes as well.
  if (ticks % 10000000ULL != 0) return std::to_string(ticks);
  // FILETIME counts from 1601, time_t from 1970; the difference is 11644473600 seconds. The result
  // is signed because earlier dates become negative.
  std::int64_t seconds = static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
  time_t t = static_cast<time_t>(seconds);
  struct tm utc;
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return std::string("\"") + text + "\"";
}

std::string ColorText(std::uint32_t color) {
  // Six digits have no room for a set top byte. Below that, 0x00FF0000 becomes #0000FF.
  if (color > 0xFFFFFF) return HexText(color);
  char text[16];
  // A colour value keeps red in the low byte.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return text;
}

std::string HexText(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string RegDataText(const TRegItem& entry) {
  const std::string& data = entry.ValueData;
  // The bytes lie lowest first, as ReadReg stores them: 01 02 00 00 gives 513. Data under four
  // bytes falls through to the quoted text.
  if (entry.ValueType == rdNumber && data.size() >= 4) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<std::uint8_t>(data[i]);
    return std::to_string(v);
  }
  if (entry.ValueType == rdBytes) {
    std::string text;
    for (char c : data) {
      // Exactly a space, two digits and the terminating NUL; the unsigned cast keeps bytes from
      // 0x80 up at two digits.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%s%02x", text.empty() ? "" : " ",
                    static_cast<std::uint8_t>(c));
      text += hex;
    }
    return "\"" + text + "\"";
  }
  return QuotedText(data);
}

}  // namespace mksetup
