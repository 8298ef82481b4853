// Reference counts of shared files under HKLM\...\SharedDLLs, kept in the value's own form
// (decimal text, 1-4 little-endian bytes, or a DWORD).
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/exception.h"
#include "common/regfunc.h"
#include "common/regkey.h"
#include "support/instfunc.h"
#include "support/messages.h"

const char* const kSharedDllsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

namespace {

// Opens (creating when missing) the SharedDLLs key for query and set.
win::HKEY OpenSharedDllsKey() {
  win::HKEY key = 0;
  win::DWORD disposition = 0;
  if (win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr,
                           win::REG_OPTION_NON_VOLATILE, win::KEY_QUERY_VALUE | win::KEY_SET_VALUE,
                           nullptr, &key, &disposition) != win::ERROR_SUCCESS)
    throw Exception(FormatInstallMessage(msgRegOpenKeyError,
                                         std::string("HKEY_LOCAL_MACHINE\\") + kSharedDllsKey));
  return key;
}

// A signed decimal number within 32 bits, blanks allowed around it.
bool ParseCount(const std::string& text, std::int32_t& count) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  if (end == begin || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  while (*end == ' ')
    ++end;
  if (*end != '\0') return false;
  count = static_cast<std::int32_t>(value);
  return true;
}

// Reads the count of a present value and its form. Returns false (form REG_DWORD) when the
// value has another type or size or cannot be read or parsed.
bool ReadCount(win::HKEY key, const std::string& name, std::int32_t& count, win::DWORD& form) {
  form = win::REG_DWORD;
  win::DWORD type = 0, size = 0;
  if (win::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != win::ERROR_SUCCESS)
    return false;
  if (type == win::REG_SZ) {
    std::string text;
    if (!ReadRegString(key, name, text) || !ParseCount(text, count)) return false;
    form = win::REG_SZ;
    return true;
  }
  if ((type == win::REG_BINARY && size >= 1 && size <= 4) ||
      (type == win::REG_DWORD && size == 4)) {
    win::BYTE bytes[4] = {0, 0, 0, 0};
    win::DWORD got = 4;
    if (win::RegQueryValueExA(key, name, nullptr, &type, bytes, &got) != win::ERROR_SUCCESS)
      return false;
    count = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                      static_cast<std::uint32_t>(bytes[3]) << 24);
    form = type;
    return true;
  }
  return false;
}

// Writes the count back in its form; a failed write is ignored.
void WriteCount(win::HKEY key, const std::string& name, std::int32_t count, win::DWORD form) {
  if (form == win::REG_SZ) {
    const std::string text = std::to_string(count);
    win::RegSetValueExA(key, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(text.c_str()),
                        static_cast<win::DWORD>(text.size() + 1));
    return;
  }
  const std::uint32_t value = static_cast<std::uint32_t>(count);
  const win::BYTE bytes[4] = {static_cast<win::BYTE>(value), static_cast<win::BYTE>(value >> 8),
                              static_cast<win::BYTE>(value >> 16),
                              static_cast<win::BYTE>(value >> 24)};
  win::RegSetValueExA(key, name, 0, form, bytes, 4);
}

}  // namespace

bool AddSharedFileRef(const std::string& fileName, bool existedBefore) {
  TRegKey key(OpenSharedDllsKey());
  std::int32_t count = 0;
  win::DWORD form = win::REG_DWORD;
  if (RegValuePresent(key.Get(), fileName) && !ReadCount(key.Get(), fileName, count, form))
    count = 0;
  if (count < 0) count = 0;
  const bool countedExisting = count == 0 && existedBefore;
  if (countedExisting) count = 1;
  if (count < INT32_MAX) ++count;
  WriteCount(key.Get(), fileName, count, form);
  return countedExisting;
}

bool ReleaseSharedFileRef(const std::string& fileName) {
  TRegKey key(OpenSharedDllsKey());
  if (!RegValuePresent(key.Get(), fileName)) return false;
  std::int32_t count = 2;
  win::DWORD form = win::REG_DWORD;
  if (!ReadCount(key.Get(), fileName, count, form)) count = 2;
  if (count <= 1) {
    win::RegDeleteValueA(key.Get(), fileName);
    return true;
  }
  WriteCount(key.Get(), fileName, count - 1, form);
  return false;
}
