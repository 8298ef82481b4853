#include "platform/kernel32/profile.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/inifile.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/profile_cache.h"
#include "platform/kernel32/sysinfo.h"

namespace win {

namespace {

constexpr char kWinIni[] = "WIN.INI";
// A file that another process holds open without sharing (it is being rewritten) is retried
// for this long before the call gives up with ERROR_SHARING_VIOLATION.
constexpr int kShareRetries = 200;
constexpr auto kShareRetryPause = std::chrono::milliseconds(10);

// A bare file name lies in the Windows folder; a name with a folder or drive is taken as is.
std::string ProfilePath(const char* fileName) {
  std::string name = fileName ? fileName : kWinIni;
  bool bare =
      FindLastCharOf936(name, "\\/") == std::string::npos && !(name.size() >= 2 && name[1] == ':');
  if (!bare) return name;
  char windows[MAX_PATH + 1] = {};
  UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  std::string path(windows, n < sizeof windows ? n : 0);
  if (!path.empty() && !EndsWithChar936(path, '\\')) path += '\\';
  return path + name;
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (ok()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

HANDLE OpenRetrying(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  for (int attempt = 0;; ++attempt) {
    HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, 0);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
        attempt == kShareRetries)
      return h;
    std::this_thread::sleep_for(kShareRetryPause);
  }
}

bool ReadAll(HANDLE h, std::string* text) {
  DWORD size = GetFileSize(h, nullptr);
  if (size == INVALID_FILE_SIZE) return false;
  text->assign(size, '\0');
  DWORD done = 0;
  if (size && !ReadFile(h, text->data(), size, &done, nullptr)) return false;
  text->resize(done);
  return true;
}

bool WriteAll(HANDLE h, const std::string& text) {
  DWORD done = 0;
  if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  if (!text.empty() &&
      (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) ||
       done != text.size()))
    return false;
  return SetEndOfFile(h) != FALSE;
}

// The parsed file, unchanged since an earlier call or read afresh; null when it cannot be
// opened (a missing file gives ERROR_FILE_NOT_FOUND).
std::shared_ptr<const IniText> LoadIni(const char* fileName) {
  std::string path = ProfilePath(fileName);
  auto ini = LoadIniCached(ResolvePath(path), [&](std::string* text) {
    FileHandle file(
        OpenRetrying(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    return file.ok() && ReadAll(file.get(), text);
  });
  if (!ini) {
    if (GetLastError() == ERROR_PATH_NOT_FOUND) SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);  // as the successful open leaves it
  return ini;
}

// Reads, edits and writes back the file while holding it open without sharing, so that two
// processes editing the same file never lose each other's changes. The file is written only
// when the edit changed it; a missing file is created only then. The parsed files kept for
// reads are dropped, written or not.
BOOL EditIni(const char* fileName, const std::function<bool(IniText&)>& edit) {
  std::string path = ProfilePath(fileName);
  struct Forget {
    ~Forget() { ForgetKeptIni(); }
  } forget;
  for (;;) {
    FileHandle file(OpenRetrying(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
    if (file.ok()) {
      std::string text;
      if (!ReadAll(file.get(), &text)) return FALSE;
      IniText ini(std::move(text));
      if (!edit(ini)) return TRUE;
      return WriteAll(file.get(), ini.Bytes()) ? TRUE : FALSE;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return FALSE;
    IniText ini;
    if (!edit(ini)) return TRUE;
    FileHandle created(OpenRetrying(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
    if (created.ok()) return WriteAll(created.get(), ini.Bytes()) ? TRUE : FALSE;
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FALSE;
    // Another process created the file meanwhile: edit its contents instead.
  }
}

std::string WithoutQuotes(const std::string& value) {
  // Matching single or double quotes around the value are removed.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// Copies a text cut to the buffer: the result is the length copied, size - 1 when cut.
DWORD CopyText(const std::string& text, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

// Copies NUL-terminated names followed by one more NUL. A list that does not fit is cut to
// size - 2 characters and still ends with two NULs; the result is then size - 2.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string list;
  for (const std::string& name : names) {
    list += name;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    if (list.empty() && size >= 2) buffer[1] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

std::string DefaultText(const char* defaultValue) {
  // Trailing blanks of the default are dropped, as Windows does.
  std::string text = defaultValue ? defaultValue : "";
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

bool HasLineBreak(const char* text) {
  return text && std::strpbrk(text, "\r\n") != nullptr;
}

bool IsComment(const std::string& name) {
  return !name.empty() && name[0] == ';';
}

std::vector<std::string> WithoutComments(std::vector<std::string> names) {
  std::vector<std::string> kept;
  for (std::string& name : names)
    if (!IsComment(name)) kept.push_back(std::move(name));
  return kept;
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  std::string fallback = WithoutQuotes(DefaultText(defaultValue));
  auto ini = LoadIni(fileName);
  // A missing file lists no sections, as an empty one does; reads give the default.
  if (!section)
    return CopyList(ini ? ini->SectionNames() : std::vector<std::string>{}, buffer, size);
  if (!ini) return CopyText(fallback, buffer, size);
  if (!key) {
    std::vector<std::string> keys = WithoutComments(ini->KeyNames(section));
    if (keys.empty()) return CopyText(fallback, buffer, size);
    return CopyList(keys, buffer, size);
  }
  // An empty key name finds a line "=value", as a write of an empty key makes one.
  std::optional<std::string> value = ini->Value(section, key);
  return CopyText(value ? WithoutQuotes(*value) : fallback, buffer, size);
}

DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size) {
  return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, kWinIni);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName) {
  char buffer[30];
  if (GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, fileName) == 0)
    return static_cast<UINT>(defaultValue);
  // Like RtlCharToInteger with base 0: blanks, a sign, "0x" / "0o" / "0b" (lower case only:
  // "0X1F" is 0), then digits up to the first other character; the number wraps at 32 bits;
  // no digits give 0.
  const char* p = buffer;
  while (*p == ' ' || *p == '\t')
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  UINT base = 10;
  if (p[0] == '0' && p[1] == 'x')
    base = 16, p += 2;
  else if (p[0] == '0' && p[1] == 'o')
    base = 8, p += 2;
  else if (p[0] == '0' && p[1] == 'b')
    base = 2, p += 2;
  UINT result = 0;
  for (;; ++p) {
    UINT digit;
    if (*p >= '0' && *p <= '9')
      digit = static_cast<UINT>(*p - '0');
    else if (*p >= 'a' && *p <= 'f')
      digit = static_cast<UINT>(*p - 'a' + 10);
    else if (*p >= 'A' && *p <= 'F')
      digit = static_cast<UINT>(*p - 'A' + 10);
    else
      break;
    if (digit >= base) break;
    result = result * base + digit;
  }
  return negative ? 0u - result : result;
}

UINT GetProfileIntA(const char* section, const char* key, int defaultValue) {
  return GetPrivateProfileIntA(section, key, defaultValue, kWinIni);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
  // All three missing: the request to flush the cached copy, which always returns FALSE.
  // Writes reach the file at once, so there is nothing to flush and nothing went wrong.
  if (!section && !key && !value) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  if (!section) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string keyName = key ? TrimIniBlanks(key) : "";
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      keyName.find('=') != std::string::npos ||
      (!keyName.empty() && keyName[0] == '[' && keyName.find(']') != std::string::npos)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return EditIni(fileName, [&](IniText& ini) {
    if (!key) return ini.DeleteSection(section);
    if (!value) return ini.DeleteKey(section, keyName);
    // Leading blanks of the value are not written.
    std::string text = value;
    text.erase(0, text.find_first_not_of(" \t"));
    return ini.SetValue(section, keyName, text);
  });
}

BOOL WriteProfileStringA(const char* section, const char* key, const char* value) {
  return WritePrivateProfileStringA(section, key, value, kWinIni);
}

DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size,
                                const char* fileName) {
  if (!section || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto ini = LoadIni(fileName);
  if (!ini) return CopyList({}, buffer, size);
  return CopyList(WithoutComments(ini->SectionLines(section)), buffer, size);
}

BOOL WritePrivateProfileSectionA(const char* section, const char* data, const char* fileName) {
  if (!section) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (HasLineBreak(section)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!data) return EditIni(fileName, [&](IniText& ini) { return ini.DeleteSection(section); });
  // key=value strings, written as given (a key given twice is written twice, and a read
  // finds the first); lines without "=" are dropped.
  std::vector<std::string> lines;
  for (const char* p = data; *p; p += std::strlen(p) + 1) {
    std::string line = p;
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (line.find_first_of("\r\n") != std::string::npos) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::string name = TrimIniBlanks(line.substr(0, equals));
    std::string value = line.substr(equals + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    lines.push_back(name + "=" + value);
  }
  return EditIni(fileName, [&](IniText& ini) { return ini.ReplaceSection(section, lines); });
}

DWORD GetPrivateProfileSectionNamesA(char* buffer, DWORD size, const char* fileName) {
  auto ini = LoadIni(fileName);
  if (!ini) return CopyList({}, buffer, size);
  return CopyList(ini->SectionNames(), buffer, size);
}

}  // namespace win
