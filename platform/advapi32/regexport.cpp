/*
 * Turns registry keys into REGEDIT4 text, built up in one string. The two export functions write
 * the heading and call AppendTree, which finds the stored spelling of the path, opens the key and
 * has ExportKey append its section and then, depth first, those of its subkeys. ValueLine chooses
 * the notation of each value, and values are sorted by name within their section. The inner
 * functions pass a registry error code upward; the export functions put it into the last error and
 * return an empty string, so a half-built text is never handed out.
 */
#include "platform/advapi32/regexport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/advapi32/registry.h"
#include "platform/advapi32/registry_names.h"
#include "platform/base/charwalk.h"
#include "platform/base/lasterror.h"

namespace win {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr size_t kHexLineLimit = 77;  // regedit continues a hex line after about this many

// Owns one open key and closes it on every return path. out() gives direct access to the handle,
// so a call may fill it only while it is still 0; otherwise the earlier key would stay open.
class KeyHandle {
 public:
  KeyHandle() = default;
  ~KeyHandle() {
    if (key_) RegCloseKey(key_);
  }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = 0;
};

struct Value {
  std::string name;
  DWORD type = 0;
  std::string data;
};

// A quoted REGEDIT4 text: backslash and double quote escaped. The trail byte of a double-byte
// character is copied as it is, even when it has the code of a backslash.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0, next = 0; i < text.size(); i = next) {
    next = NextChar936(text, i);
    if (next - i == 2) {
      out += text.substr(i, 2);
      continue;
    }
    // C:\a is written as "C:\\a".
    if (text[i] == '\\' || text[i] == '"') out += '\\';
    out += text[i];
  }
  return out + "\"";
}

// Whether a REG_SZ value can be written as a quoted text and read back unchanged: one final
// NUL, no other NUL and no line break.
bool IsPlainText(const std::string& data) {
  if (data.empty() || data.back() != '\0') return false;
  // The length 3 is needed because the list itself starts with a NUL. "ab" with its final NUL
  // passes, as the first hit is the last byte; "a", NUL, "b", NUL has its first hit at 1 and
  // fails.
  return data.find_first_of(std::string("\0\r\n", 3)) == data.size() - 1;
}

std::string HexLine(const std::string& prefix, const std::string& data) {
  std::string out, line = prefix;
  char piece[4];
  for (size_t i = 0; i < data.size(); ++i) {
    // The last byte gets neither a comma nor a continuation, so the text never ends in a dangling
    // backslash.
    bool more = i + 1 < data.size();
    std::snprintf(piece, sizeof piece, more ? "%02x," : "%02x",
                  static_cast<unsigned char>(data[i]));
    line += piece;
    // Tested after each byte is added: a continuation line starts with 2 blanks and takes 3
    // characters a byte, so it reaches 77 after 25 bytes and the backslash follows.
    if (more && line.size() >= kHexLineLimit) {
      out += line + "\\" + kCrLf;
      line = "  ";
    }
  }
  return out + line + kCrLf;
}

std::string ValueLine(const Value& v) {
  // A value with an empty name is the key's default value, which REGEDIT4 writes as @ without
  // quotes.
  std::string prefix = v.name.empty() ? "@=" : Quoted(v.name) + "=";
  if (v.type == REG_SZ && IsPlainText(v.data))
    return prefix + Quoted(v.data.substr(0, v.data.size() - 1)) + kCrLf;
  // A REG_DWORD of any other length falls through to the hex form below, which keeps its bytes as
  // they are.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD n = 0;
    // The bytes are stored lowest first, so they are taken from the last to the first: 10 00 00 00
    // gives dword:00000010.
    for (int i = 3; i >= 0; --i)
      n = n << 8 | static_cast<unsigned char>(v.data[i]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", n);
    return prefix + text + kCrLf;
  }
  if (v.type == REG_BINARY) return HexLine(prefix + "hex:", v.data);
  return HexLine(prefix + "hex(" + std::to_string(v.type) + "):", v.data);
}

LONG ReadValues(HKEY key, DWORD maxName, DWORD maxData, std::vector<Value>* values) {
  // The longest name is counted without its terminating NUL, hence one more.
  std::vector<char> name(maxName + 1);
  std::string data(maxData, '\0');
  for (DWORD i = 0;; ++i) {
    // Set anew on every round, because the call replaces both sizes with those of the value it
    // returned.
    DWORD nameSize = static_cast<DWORD>(name.size()), dataSize = maxData, type = 0;
    LONG r = RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &dataSize);
    if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    if (r != ERROR_SUCCESS) return r;
    values->push_back({std::string(name.data(), nameSize), type, data.substr(0, dataSize)});
  }
  // Ordered by folded name, so that case does not separate names; the exact spelling decides
  // between equal ones and keeps the order fixed.
  std::sort(values->begin(), values->end(), [](const Value& a, const Value& b) {
    std::string x = regdb::FoldedKey(a.name), y = regdb::FoldedKey(b.name);
    return x != y ? x < y : a.name < b.name;
  });
  return ERROR_SUCCESS;
}

// Appends the key and its subtree; the key is open for reading.
LONG ExportKey(HKEY key, const std::string& path, std::string* out) {
  // The longest lengths are asked for first, to size the buffers for the enumerations that follow.
  DWORD maxSubKey = 0, maxName = 0, maxData = 0;
  if (LONG r = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &maxSubKey, nullptr,
                                nullptr, &maxName, &maxData, nullptr, nullptr))
    return r;
  std::vector<Value> values;
  if (LONG r = ReadValues(key, maxName, maxData, &values)) return r;
  *out += "[" + path + "]" + kCrLf;
  // The section heading is written even when there are no values, so an empty key appears in the
  // text too.
  for (const Value& v : values)
    *out += ValueLine(v);
  *out += kCrLf;

  std::vector<char> name(maxSubKey + 1);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    LONG r = RegEnumKeyExA(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    if (r != ERROR_SUCCESS) return r;
    std::string child(name.data(), nameSize);
    // Stays open while its subtree is exported, so one handle is held per level of depth.
    KeyHandle sub;
    if (LONG e = RegOpenKeyExA(key, child, 0, KEY_READ, sub.out())) return e;
    if (LONG e = ExportKey(sub.get(), path + "\\" + child, out)) return e;
  }
  return ERROR_SUCCESS;
}

// The subkey path with the names spelled as stored.
LONG StoredPath(HKEY root, const std::string& subKey, std::string* path) {
  *path = RootKeyName(root);
  // The root is not held in a KeyHandle and so is not closed here; current starts at 0, so the
  // first swap below leaves nothing to close.
  HKEY parent = root;
  KeyHandle current;
  size_t start = 0;
  while (start < subKey.size()) {
    size_t end = FindChar936(subKey, '\\', start);
    // The last part has no backslash behind it; start then moves past the end of the text and the
    // loop stops.
    if (end == std::string::npos) end = subKey.size();
    std::string wanted = subKey.substr(start, end - start);
    start = end + 1;
    // Leading, trailing and doubled backslashes give empty parts, which are skipped.
    if (wanted.empty()) continue;
    std::string found;
    char name[256];
    // Looks through the subkeys for one whose folded name equals the wanted one, so "software"
    // finds "Software" and the stored spelling goes into the path.
    for (DWORD i = 0; found.empty(); ++i) {
      DWORD size = sizeof name;
      LONG r = RegEnumKeyExA(parent, i, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) return ERROR_FILE_NOT_FOUND;
      if (r != ERROR_SUCCESS) return r;
      if (regdb::FoldedKey(std::string(name, size)) == regdb::FoldedKey(wanted))
        found.assign(name, size);
    }
    KeyHandle next;
    if (LONG r = RegOpenKeyExA(parent, found, 0, KEY_READ, next.out())) return r;
    std::swap(*current.out(), *next.out());  // next now closes the parent
    parent = current.get();
    *path += "\\" + found;
  }
  return ERROR_SUCCESS;
}

LONG AppendTree(HKEY root, const std::string& subKey, std::string* out) {
  std::string path;
  // An empty subKey passes through with the root's name alone as the path, which is how
  // ExportMachineRegistry exports whole roots.
  if (LONG r = StoredPath(root, subKey, &path)) return r;
  KeyHandle key;
  if (LONG r = RegOpenKeyExA(root, subKey, 0, KEY_READ, key.out())) return r;
  return ExportKey(key.get(), path, out);
}

}  // namespace

const char* RootKeyName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
      return "HKEY_USERS";
  }
  // The empty name marks an unsupported root; ExportRegistryText tests for it before it touches
  // the registry.
  return "";
}

std::string ExportRegistryText(HKEY root, const std::string& subKey) {
  std::string text = std::string("REGEDIT4") + kCrLf + kCrLf;
  if (!*RootKeyName(root)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return "";
  }
  if (LONG r = AppendTree(root, subKey, &text)) {
    SetLastError(static_cast<DWORD>(r));
    // A successful text holds at least its heading, so an empty result can only mean failure.
    return "";
  }
  return text;
}

std::string ExportMachineRegistry() {
  std::string text = std::string("REGEDIT4") + kCrLf + kCrLf;
  // HKEY_CLASSES_ROOT is left out because it is a view of the Software\Classes keys of the machine
  // and the user, which the first two roots already cover. A failure in one root discards the text
  // of all.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS})
    if (LONG r = AppendTree(root, "", &text)) {
      SetLastError(static_cast<DWORD>(r));
      return "";
    }
  return text;
}

}  // namespace win
