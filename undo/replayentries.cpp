// Undoing INI and registry entries: keys and sections of INI files (WIN.INI for an empty
// file name), INI files the installation created, registry keys and values under the root
// key kept in the record's param.
#include "common/fileattr.h"
#include "common/regfunc.h"
#include "common/regkey.h"
#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/profile.h"
#include "undo/replay.h"
#include "undo/replaycontext.h"

namespace {

// Deletes the key (or, with a null key, the section) of the INI file; "" is WIN.INI.
void DeleteIniEntry(const std::string& fileName, const std::string& section, const char* key) {
  if (!fileName.empty())
    win::WritePrivateProfileStringA(section.c_str(), key, nullptr, fileName.c_str());
  else
    win::WriteProfileStringA(section.c_str(), key, nullptr);
}

// Opens root\subKey; false (nothing to undo) when it does not open.
bool OpenKey(TRegKey& key, const TUndoRecord& record, win::REGSAM access) {
  return key.Open(static_cast<win::HKEY>(record.Param), record.String(0), access) ==
         win::ERROR_SUCCESS;
}

bool DeleteKeyTree(const TUndoRecord& record) {
  return DeleteRegKeyTree(static_cast<win::HKEY>(record.Param), record.String(0));
}

// Whether the key opens for query (it is closed again at once).
bool KeyOpens(const TUndoRecord& record) {
  TRegKey key;
  return OpenKey(key, record, win::KEY_QUERY_VALUE);
}

// Queries whether the key has neither subkeys nor values; false when the query fails.
// A file opened for reading, closed on every path.
class TReadOnlyFile {
 public:
  explicit TReadOnlyFile(const std::string& name)
      : handle_(win::CreateFileA(name, win::GENERIC_READ,
                                 win::FILE_SHARE_READ | win::FILE_SHARE_WRITE, nullptr,
                                 win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL, 0)) {}
  ~TReadOnlyFile() {
    if (IsOpen()) win::CloseHandle(handle_);
  }
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;
  bool IsOpen() const { return handle_ != win::INVALID_HANDLE_VALUE; }
  win::HANDLE Handle() const { return handle_; }

 private:
  win::HANDLE handle_;
};

// Whether the file holds nothing but blank lines: no section, key or comment that anyone
// wrote. A file that cannot be read is not blank.
bool IniFileIsBlank(const std::string& fileName) {
  TReadOnlyFile file(fileName);
  if (!file.IsOpen()) return false;
  char buffer[4096];
  for (;;) {
    win::DWORD got = 0;
    if (!win::ReadFile(file.Handle(), buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    for (win::DWORD i = 0; i < got; ++i)
      if (buffer[i] != ' ' && buffer[i] != '\t' && buffer[i] != '\r' && buffer[i] != '\n')
        return false;
  }
}

bool KeyIsEmpty(const TRegKey& key, bool& empty) {
  win::DWORD subKeys = 0, values = 0;
  if (win::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                            &values, nullptr, nullptr, nullptr, nullptr) != win::ERROR_SUCCESS)
    return false;
  empty = subKeys == 0 && values == 0;
  return true;
}

}  // namespace

bool IniSectionIsEmpty(const std::string& section, const std::string& fileName) {
  char keys[256] = {};
  if (!fileName.empty())
    win::GetPrivateProfileStringA(section.c_str(), nullptr, nullptr, keys, sizeof keys,
                                  fileName.c_str());
  else
    win::GetProfileStringA(section.c_str(), nullptr, nullptr, keys, sizeof keys);
  return keys[0] == '\0';
}

void UndoIniKey(const TUndoRecord& record) {
  DeleteIniEntry(record.String(0), record.String(1), record.String(2).c_str());
}

void UndoIniSection(const TUndoRecord& record) {
  if ((record.Param & sfOnlyIfEmpty) && !IniSectionIsEmpty(record.String(1), record.String(0)))
    return;
  DeleteIniEntry(record.String(0), record.String(1), nullptr);
}

void UndoIniFile(TReplayContext& context, const TUndoRecord& record) {
  const std::string file = record.String(0);
  // A rollback takes the whole file back, as it takes back the files of the file step; an
  // uninstall keeps what the program or the user wrote into it.
  if (file.empty() || !IsExistingFile(file)) return;
  if (context.Uninstalling && !IniFileIsBlank(file)) return;
  DeleteInstalledFile(context, file, false);
}

void UndoRegistry(TReplayContext& context, const TUndoRecord& record) {
  // An empty subkey names the root key itself, which is never removed (only a damaged or
  // hand-made log holds such a record).
  const bool removesKey = record.Kind == ukRemoveRegKey || record.Kind == ukRemoveRegKeyIfEmpty;
  if (removesKey && record.String(0).empty()) {
    context.Result = false;
    return;
  }
  switch (record.Kind) {
    case ukRemoveRegKey:
      if (KeyOpens(record) && !DeleteKeyTree(record)) context.Result = false;
      return;
    case ukEmptyRegValue: {
      TRegKey key;
      if (!OpenKey(key, record, win::KEY_SET_VALUE)) return;
      const win::BYTE empty = 0;
      if (win::RegSetValueExA(key.Get(), record.String(1), 0, win::REG_SZ, &empty, 1) !=
          win::ERROR_SUCCESS)
        context.Result = false;
      return;
    }
    case ukRemoveRegKeyIfEmpty: {
      bool empty = false;
      {
        TRegKey key;
        if (!OpenKey(key, record, win::KEY_QUERY_VALUE)) return;
        if (!KeyIsEmpty(key, empty)) {
          context.Result = false;
          return;
        }
      }
      if (empty && !DeleteKeyTree(record)) context.Result = false;
      return;
    }
    case ukRemoveRegValue: {
      TRegKey key;
      const win::REGSAM access =
          win::KEY_QUERY_VALUE | win::KEY_SET_VALUE | win::KEY_ENUMERATE_SUB_KEYS;
      if (!OpenKey(key, record, access)) return;
      const std::string value = record.String(1);
      if (RegValuePresent(key.Get(), value) &&
          win::RegDeleteValueA(key.Get(), value) != win::ERROR_SUCCESS)
        context.Result = false;
      return;
    }
    default:
      return;
  }
}
