// Shell change notifications, written to the machine's event log.
#include "platform/shell32/notify.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/statefile.h"

namespace win {

namespace {

// The digits argument is a minimum width padded with zeros, so Hex(0x100, 8) gives 0x00000100 and
// Hex(0) gives 0x0.
std::string Hex(std::uintmax_t value, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*jX", digits, value);
  return text;
}

constexpr std::pair<LONG, const char*> kEventNames[] = {
    {SHCNE_RENAMEITEM, "SHCNE_RENAMEITEM"},
    {SHCNE_CREATE, "SHCNE_CREATE"},
    {SHCNE_DELETE, "SHCNE_DELETE"},
    {SHCNE_MKDIR, "SHCNE_MKDIR"},
    {SHCNE_RMDIR, "SHCNE_RMDIR"},
    {SHCNE_MEDIAINSERTED, "SHCNE_MEDIAINSERTED"},
    {SHCNE_MEDIAREMOVED, "SHCNE_MEDIAREMOVED"},
    {SHCNE_DRIVEREMOVED, "SHCNE_DRIVEREMOVED"},
    {SHCNE_DRIVEADD, "SHCNE_DRIVEADD"},
    {SHCNE_NETSHARE, "SHCNE_NETSHARE"},
    {SHCNE_NETUNSHARE, "SHCNE_NETUNSHARE"},
    {SHCNE_ATTRIBUTES, "SHCNE_ATTRIBUTES"},
    {SHCNE_UPDATEDIR, "SHCNE_UPDATEDIR"},
    {SHCNE_UPDATEITEM, "SHCNE_UPDATEITEM"},
    {SHCNE_SERVERDISCONNECT, "SHCNE_SERVERDISCONNECT"},
    {SHCNE_UPDATEIMAGE, "SHCNE_UPDATEIMAGE"},
    {SHCNE_DRIVEADDGUI, "SHCNE_DRIVEADDGUI"},
    {SHCNE_RENAMEFOLDER, "SHCNE_RENAMEFOLDER"},
    {SHCNE_FREESPACE, "SHCNE_FREESPACE"},
    {SHCNE_ASSOCCHANGED, "SHCNE_ASSOCCHANGED"},
};

// The names of the event bits, joined by "|"; bits without a name as one hex number.
std::string EventText(LONG eventId) {
  // Unsigned, so that clearing bits and printing the remainder also work with the sign bit set.
  std::uint32_t rest = static_cast<std::uint32_t>(eventId);
  std::string text;
  for (const auto& [bit, name] : kEventNames) {
    if (!(rest & static_cast<std::uint32_t>(bit))) continue;
    text += (text.empty() ? "" : "|") + std::string(name);
    // Named bits are removed and the remainder is printed once: 0x00100003 becomes
    // SHCNE_RENAMEITEM|SHCNE_CREATE|0x00100000.
    rest &= ~static_cast<std::uint32_t>(bit);
  }
  // An event of zero matches no name and is written as 0x00000000, so the line still has an event
  // field.
  if (rest != 0 || text.empty()) text += (text.empty() ? "" : "|") + Hex(rest, 8);
  return text;
}

std::string FlagText(UINT flags) {
  static const char* const kKinds[] = {"SHCNF_IDLIST",  "SHCNF_PATHA", "SHCNF_PRINTERA",
                                       "SHCNF_DWORD",   nullptr,       "SHCNF_PATHW",
                                       "SHCNF_PRINTERW"};
  const UINT kind = flags & SHCNF_TYPE;
  // The bound is checked before the table is indexed, and the null entry marks the unnamed value
  // 4: kind 4 gives SHCNF_TYPE(0x4).
  std::string text = kind < 7 && kKinds[kind] ? kKinds[kind] : "SHCNF_TYPE(" + Hex(kind) + ")";
  if (flags & SHCNF_FLUSHNOWAIT)
    text += "|SHCNF_FLUSHNOWAIT";
  else if (flags & SHCNF_FLUSH)
    text += "|SHCNF_FLUSH";
  // Both flush bits are masked here, so flags holding both show only SHCNF_FLUSHNOWAIT, which is
  // tested first.
  const UINT rest = flags & ~(SHCNF_TYPE | SHCNF_FLUSH | SHCNF_FLUSHNOWAIT);
  if (rest != 0) text += "|" + Hex(rest, 4);
  return text;
}

// A UTF-16 item as UTF-8, through the machine's code page (characters outside it become '?').
std::string WideToUtf8(const char16_t* text) {
  return AnsiToUtf8(Utf16ToAnsi(std::u16string(text)));
}

// The kind alone decides how the pointer is read, so it must match what the caller passed; item
// lists and unknown kinds are not dereferenced.
std::string ItemText(UINT kind, const void* item) {
  switch (kind) {
    case SHCNF_PATHA:
    case SHCNF_PRINTERA:
      return "\"" + AnsiToUtf8(static_cast<const char*>(item)) + "\"";
    case SHCNF_PATHW:
    case SHCNF_PRINTERW:
      return "\"" + WideToUtf8(static_cast<const char16_t*>(item)) + "\"";
    case SHCNF_DWORD:
      return Hex(reinterpret_cast<std::uintptr_t>(item));
    default:
      return "<idlist>";
  }
}

}  // namespace

// Names the file that SHChangeNotify appends to, so the two "shell.log" literals must change
// together.
std::string ShellLogPath() {
  return CurrentMachine().StateDir() + "/shell.log";
}

void SHChangeNotify(LONG eventId, UINT flags, const void* item1, const void* item2) {
  std::string line = EventText(eventId) + " " + FlagText(flags);
  const UINT kind = flags & SHCNF_TYPE;
  // A null pointer is the number zero for SHCNF_DWORD and is kept; for the other kinds the skip
  // keeps ItemText from reading a string through null.
  for (const void* item : {item1, item2})
    if (item != nullptr || kind == SHCNF_DWORD) line += " " + ItemText(kind, item);
  AppendEventLog("shell.log", line);  // the shell call reports nothing back
}

}  // namespace win
