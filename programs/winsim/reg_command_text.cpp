/*
 * Translates between the text of winsim reg and what the registry holds. ParseRegKey,
 * RegTypeFromName and RegDataFromText turn typed words into a root, a type number and raw bytes; a
 * bad key gives false, a bad type or bad data throws RegMisuse. In the other direction
 * RegQueryLine reads a value and lays it out as one line, and RegQueryText gathers such lines for
 * a key and, on request, its subkeys. Text stays in the registry's code page throughout, except in
 * RegTextForTerminal, which returns UTF-8.
 */
#include "programs/winsim/reg_command_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/advapi32/regexport.h"
#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"

using namespace win;

namespace {

std::string Upper(std::string s) {
  // Bytes of code page 936 above 0x7F may be negative as char, which toupper must not be given;
  // hence the cast.
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Closes its key at the end of the scope; a key of 0 means none was opened.
struct KeyReader {
  HKEY key = 0;
  ~KeyReader() {
    if (key) RegCloseKey(key);
  }
};

}  // namespace

bool RegSwitchEquals(const std::string& arg, const char* name) {
  // Either mark is accepted and letter case is ignored, so "-V" equals "/v".
  if (arg.size() != std::strlen(name) || (arg[0] != '/' && arg[0] != '-')) return false;
  return Upper(arg.substr(1)) == Upper(name + 1);
}

bool ParseRegKey(const std::string& key, HKEY* root, std::string* path) {
  // The second byte of a two-byte character in code page 936 can have the value of a backslash, so
  // a plain find could split a character.
  size_t slash = win::FindChar936(key, '\\');
  // Without a backslash the whole text is the head, so "HKLM" alone gives the root and an empty
  // path.
  std::string head = Upper(key.substr(0, slash));
  static const struct {
    const char *shortName, *longName;
    HKEY root;
  } roots[] = {{"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
               {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
               {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
               {"HKU", "HKEY_USERS", HKEY_USERS}};
  for (const auto& r : roots)
    if (head == r.shortName || head == r.longName) {
      *root = r.root;
      *path = slash == std::string::npos ? "" : key.substr(slash + 1);
      // Closing backslashes are dropped: "HKCU\Software\" gives the path "Software".
      while (win::EndsWithChar936(*path, '\\'))
        path->pop_back();
      // A path that still begins with a backslash, as from "HKLM\\Software", is refused.
      return path->empty() || path->front() != '\\';
    }
  return false;
}

std::string RegKeyTitle(HKEY root, const std::string& path) {
  return std::string(RootKeyName(root)) + (path.empty() ? "" : "\\" + path);
}

std::string RegErrorText(LONG code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "The system was unable to find the specified registry key or value.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return "Invalid key name.";
  }
  return "registry error " + std::to_string(code);
}

static const struct {
  const char* name;
  DWORD type;
} kTypes[] = {{"REG_NONE", REG_NONE},           {"REG_SZ", REG_SZ},
              {"REG_EXPAND_SZ", REG_EXPAND_SZ}, {"REG_BINARY", REG_BINARY},
              {"REG_DWORD", REG_DWORD},         {"REG_MULTI_SZ", REG_MULTI_SZ}};

DWORD RegTypeFromName(const std::string& name) {
  for (const auto& t : kTypes)
    if (Upper(name) == t.name) return t.type;
  throw RegMisuse("unknown value type " + name);
}

const char* RegTypeName(DWORD type) {
  for (const auto& t : kTypes)
    if (t.type == type) return t.name;
  return "REG_UNKNOWN";
}

std::string RegDataFromText(DWORD type, const std::string& text, const std::string& separator) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // The closing NUL belongs to the stored data and counts in its size.
      return text + '\0';
    case REG_MULTI_SZ: {
      // An empty separator would match at every position and yield nothing but empty items.
      if (separator.empty()) throw RegMisuse("the separator of /s is empty");
      std::string data;
      size_t start = 0;
      // With the default separator, "a\0b" is stored as a, NUL, b, NUL and a last NUL that ends
      // the list. Empty text skips the loop and gives an empty list.
      while (start <= text.size() && !text.empty()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        // An empty item would read as the end of the list and hide those after it.
        if (item.empty() && end != text.size())
          throw RegMisuse("an empty item in REG_MULTI_SZ data");
        data += item + '\0';
        start = end + separator.size();
      }
      return data + '\0';
    }
    case REG_DWORD: {
      // Blanks before the number are passed over, as the C library's reading of numbers does.
      std::string digits = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
      // Missing or blank data counts as 0.
      if (digits.empty()) digits = "0";
      // "0x" needs a digit after it, else the x is refused as a decimal digit. A leading zero
      // alone does not mean octal: "010" is ten.
      bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
      if (hex) digits = digits.substr(2);
      unsigned long long n = 0;
      for (char c : digits) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(c))
                    ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                    : -1;
        if (d < 0) throw RegMisuse("REG_DWORD data must be a number: " + text);
        n = n * (hex ? 16 : 10) + static_cast<unsigned>(d);
        // Checking after each digit keeps n within 32 bits, so the next multiplication cannot
        // overflow its 64 bits.
        if (n > 0xFFFFFFFFull) throw RegMisuse("REG_DWORD data is too large: " + text);
      }
      // The lowest byte goes first: 258, which is 0x102, becomes 02 01 00 00.
      std::string data(4, '\0');
      for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
      return data;
    }
    default: {
      // Serves REG_BINARY and REG_NONE: "0aFF" becomes the bytes 0A FF. The even length also
      // guarantees that text[i + 1] below exists.
      if (text.size() % 2) throw RegMisuse("binary data needs an even number of hex digits");
      std::string data;
      for (size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
          throw RegMisuse("binary data must be hex digits: " + text);
        // Both digits were checked first because stoi alone would accept "+5" or stop early at
        // "5g".
        data += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
      }
      return data;
    }
  }
}

std::string RegDataForDisplay(DWORD type, const std::string& data) {
  // Text without a NUL is shown whole, since find then gives npos.
  if (type == REG_SZ || type == REG_EXPAND_SZ) return data.substr(0, data.find('\0'));
  if (type == REG_MULTI_SZ) {
    std::string shown, rest = data;
    // The first empty item ends the list. Items are joined by a backslash and a zero, whichever
    // separator they were entered with.
    while (!rest.empty() && rest[0] != '\0') {
      size_t end = rest.find('\0');
      if (!shown.empty()) shown += "\\0";
      shown += rest.substr(0, end);
      rest = end == std::string::npos ? "" : rest.substr(end + 1);
    }
    return shown;
  }
  char piece[16];
  // A REG_DWORD of another length falls through to the hex digits below.
  if (type == REG_DWORD && data.size() == 4) {
    DWORD n = 0;
    // Starting from the highest byte undoes the stored order: 02 01 00 00 shows as 0x102.
    for (int i = 3; i >= 0; --i)
      n = n << 8 | static_cast<unsigned char>(data[i]);
    std::snprintf(piece, sizeof piece, "0x%x", n);
    return piece;
  }
  std::string hex;
  for (char c : data) {
    // Without the cast a byte above 0x7F could be widened as a negative number and print as eight
    // digits.
    std::snprintf(piece, sizeof piece, "%02X", static_cast<unsigned char>(c));
    hex += piece;
  }
  return hex;
}

std::optional<std::string> RegQueryLine(HKEY key, const std::string& name) {
  DWORD type = 0, size = 0;
  // The first call asks only for the size, the second fetches the data into a buffer of that size.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::string data(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The second call reports how many bytes it wrote, and that count decides the final length.
  data.resize(size);
  return "    " + (name.empty() ? std::string("(Default)") : name) + "    " + RegTypeName(type) +
         "    " + RegDataForDisplay(type, data);
}

std::string RegUnsetDefaultLine() {
  return "    (Default)    REG_SZ    (value not set)";
}

std::vector<std::string> RegValueNames(HKEY key) {
  std::vector<std::string> names;
  char name[16384];
  for (DWORD i = 0;; ++i) {
    // Reset on each turn, because the call replaces it with the length of the name.
    DWORD size = sizeof name;
    if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(name, size);
  }
  return names;
}

namespace {

std::vector<std::string> SubKeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    // Any result but success ends the list, the normal end included.
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(name, size);
  }
  return names;
}

}  // namespace

namespace {

// One key's block: a blank line, the key's name and its values; then its subkeys, as names or
// (recurse) as blocks of their own.
void QueryBlock(HKEY key, const std::string& title, bool recurse, std::string* out) {
  *out += "\n" + title + "\n";
  // A value that cannot be read is left out.
  for (const std::string& name : RegValueNames(key))
    if (auto line = RegQueryLine(key, name)) *out += *line + "\n";
  for (const std::string& sub : SubKeyNames(key)) {
    // Each name is written with its line break in front, so the last one stays open until
    // RegQueryText closes it.
    if (!recurse) {
      *out += "\n" + title + "\\" + sub;
      continue;
    }
    // Closed at the end of each turn, after the subkey's own block, so recursion holds one open
    // key per level. A subkey that cannot be opened is passed over.
    KeyReader child;
    if (RegOpenKeyExA(key, sub, 0, KEY_READ, &child.key) == ERROR_SUCCESS)
      QueryBlock(child.key, title + "\\" + sub, true, out);
  }
}

}  // namespace

std::string RegQueryText(HKEY key, const std::string& title, bool recurse) {
  std::string out;
  QueryBlock(key, title, recurse, &out);
  // QueryBlock writes at least the title, so out is not empty and back() is valid.
  if (!recurse && out.back() != '\n') out += "\n";
  return out + "\n";
}

std::string RegTextForTerminal(const std::string& text) {
  std::string lf;
  // Only a CR directly before an LF is dropped; a CR on its own stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  return AnsiToUtf8(lf);
}
