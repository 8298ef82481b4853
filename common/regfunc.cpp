#include "common/regfunc.h"

#include <vector>

#include "common/platformfunc.h"
#include "common/regkey.h"

using namespace win;

bool ReadRegString(HKEY key, const std::string& valueName, std::string& text) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  if (size < 2) {
    text.clear();
    return true;
  }
  // Room for the value and its NUL; the text keeps size - 1 characters.
  std::string value(size, '\0');
  if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()),
                       &size) != ERROR_SUCCESS) {
    text.clear();
    return false;
  }
  value.resize(value.size() - 1);
  text = value;
  return true;
}

bool RegValuePresent(HKEY key, const std::string& valueName) {
  if (RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  if (!valueName.empty()) return true;
  // Querying the default value may succeed although it was never set: look for a value whose
  // name is empty among the key's values.
  for (DWORD index = 0;; ++index) {
    // A name cut short (ERROR_MORE_DATA) may leave the buffer unwritten; the sentinel keeps
    // such a name from reading as empty.
    char name[2] = {'?', '\0'};
    DWORD nameSize = sizeof name;
    LONG r = RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (r != ERROR_SUCCESS && r != static_cast<LONG>(ERROR_MORE_DATA)) return false;
    if (name[0] == '\0') return true;
  }
}

bool DeleteRegKeyTree(HKEY key, const std::string& subKey) {
  // The Windows 95 family deletes subkeys along with the key.
  if (!RunningOnNT()) return RegDeleteKeyA(key, subKey) == ERROR_SUCCESS;
  {
    TRegKey opened;
    if (opened.Open(key, subKey, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE) != ERROR_SUCCESS)
      return false;
    DWORD maxLen = 0;
    if (RegQueryInfoKeyA(opened.Get(), nullptr, nullptr, nullptr, nullptr, &maxLen, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      if (maxLen == 0) maxLen = 1;
      std::vector<char> name(maxLen + 1);
      for (DWORD index = 0;;) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(opened.Get(), index, name.data(), &nameSize, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
          break;
        // After a deletion the next subkey has moved to this index; an undeletable one is
        // passed over.
        if (!DeleteRegKeyTree(opened.Get(), std::string(name.data(), nameSize))) ++index;
      }
    }
  }
  return RegDeleteKeyA(key, subKey) == ERROR_SUCCESS;
}

std::string CurrentVersionPath(const std::string& valueName) {
  if (!HasNewShell()) return "";
  TRegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
               KEY_QUERY_VALUE) != ERROR_SUCCESS)
    return "";
  std::string path;
  if (!ReadRegString(key.Get(), valueName, path)) return "";
  return path;
}

std::string ProgramFilesDirPath() {
  return CurrentVersionPath("ProgramFilesDir");
}

std::string CommonFilesDirPath() {
  return CurrentVersionPath("CommonFilesDir");
}
