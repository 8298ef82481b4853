// Delayed renames and deletions recorded in the registry for the next start.
#include "platform/kernel32/moveex.h"

#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

constexpr const char* kNtPrefix = "\\??\\";

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Fails on 0 and on a count above MAX_PATH, which GetFullPathNameA gives as the size needed when
// the buffer is too small; full is then left as it was.
bool MakeFullPath(const std::string& name, std::string& full) {
  char buffer[MAX_PATH + 1] = {};
  const DWORD n = GetFullPathNameA(name, sizeof(buffer), buffer, nullptr);
  if (n == 0 || n > MAX_PATH) return false;
  full.assign(buffer, n);
  return true;
}

// The REG_MULTI_SZ strings of the value, empty ones included, without the list's final NUL.
bool ReadPending(HKEY key, std::vector<std::string>& strings) {
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExA(key, kPendingRenamesValue, nullptr, &type, nullptr, &size);
  // No value yet means nothing is pending, so this succeeds with an empty list.
  if (rc == ERROR_FILE_NOT_FOUND) return true;
  if (rc != ERROR_SUCCESS || type != REG_MULTI_SZ) return false;
  std::string data(size, '\0');
  rc = RegQueryValueExA(key, kPendingRenamesValue, nullptr, &type,
                        reinterpret_cast<BYTE*>(data.data()), &size);
  if (rc != ERROR_SUCCESS) return false;
  data.resize(size);
  // Strings come in pairs; the list ends with one more NUL after the last pair.
  std::size_t pos = 0;
  // Splitting goes by position rather than stopping at an empty string, because an empty second
  // string marks a deletion and more pairs may follow it.
  while (pos < data.size()) {
    const std::size_t end = data.find('\0', pos);
    if (end == std::string::npos) {
      strings.push_back(data.substr(pos));
      break;
    }
    strings.push_back(data.substr(pos, end - pos));
    pos = end + 1;
  }
  // The final NUL reads as one extra empty string. A deletion stored as "a\0\0\0" splits into "a",
  // "", "": three strings, so the last goes and the pair ("a", "") remains. An even count is left
  // alone.
  if (strings.size() % 2 == 1 && strings.back().empty()) strings.pop_back();
  return true;
}

std::string StripPrefix(std::string name) {
  if (name.rfind(kNtPrefix, 0) == 0) name.erase(0, 4);
  return name;
}

}  // namespace

BOOL MoveFileExA(const std::string& existingFileName, const char* newFileName, DWORD flags) {
  if (!(flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
    if (newFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return MoveFileNow(existingFileName, newFileName, flags);
  }
  if (!CurrentMachine().IsNT()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  if (flags & MOVEFILE_COPY_ALLOWED) return Fail(ERROR_INVALID_PARAMETER);
  std::string source, destination;
  if (!MakeFullPath(existingFileName, source)) return Fail(ERROR_INVALID_NAME);
  // A null or empty new name leaves destination empty, which records a deletion of source.
  if (newFileName != nullptr && *newFileName != '\0') {
    if (!MakeFullPath(newFileName, destination)) return Fail(ERROR_INVALID_NAME);
    destination = ((flags & MOVEFILE_REPLACE_EXISTING) ? "!" : "") + (kNtPrefix + destination);
  }
  HKEY key = 0;
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
  std::vector<std::string> strings;
  if (!ReadPending(key, strings)) strings.clear();  // a damaged value is started afresh
  strings.push_back(kNtPrefix + source);
  strings.push_back(destination);
  std::string data;
  for (const std::string& s : strings)
    data += s + '\0';
  data += '\0';
  rc = RegSetValueExA(key, kPendingRenamesValue, 0, REG_MULTI_SZ,
                      reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
  // Closed before rc is checked, so a failed write does not leak the key.
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Gives the recorded pairs in the order they were added and leaves the registry unchanged; a
// missing key or unreadable value gives an empty list.
std::vector<PendingRename> PendingFileRenames() {
  std::vector<PendingRename> result;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return result;
  std::vector<std::string> strings;
  const bool ok = ReadPending(key, strings);
  RegCloseKey(key);
  if (!ok) return result;
  // A last string without a partner is skipped.
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
    PendingRename op;
    op.source = StripPrefix(strings[i]);
    std::string dest = strings[i + 1];
    // The mark must go first, since StripPrefix only finds the prefix at the very start.
    if (!dest.empty() && dest[0] == '!') {
      op.replaceExisting = true;
      dest.erase(0, 1);
    }
    op.destination = StripPrefix(dest);
    result.push_back(op);
  }
  return result;
}

}  // namespace win
