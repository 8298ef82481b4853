// The registry step: keys and values written with retry prompts, and uninstall records.
#include "install/regsettings.h"

#include <cstdio>

#include "common/exception.h"
#include "common/regfunc.h"
#include "common/regkey.h"
#include "install/cancel.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "setup/dirconst.h"
#include "setup/state.h"
#include "undo/undokind.h"

const char* const RootKeyTitles[3] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                      "HKEY_LOCAL_MACHINE"};

namespace {

constexpr std::uint32_t kFirstRootKey = 0x80000000u;
constexpr std::int64_t kRegistryStepUnits = 1000;

// The bytes and type a value of the entry is written with; false when its type writes
// nothing.
bool ValueToWrite(const TRegItem& entry, win::DWORD& type, std::string& data) {
  switch (entry.ValueType) {
    case rdText:
    case rdExpandText:
      type = entry.ValueType == rdText ? win::REG_SZ : win::REG_EXPAND_SZ;
      data = ExpandConstants(entry.ValueData);
      data += '\0';
      return true;
    case rdNumber:
      // Exactly 4 bytes; stored data shorter than that is completed with zero bytes.
      type = win::REG_DWORD;
      data = entry.ValueData.substr(0, 4);
      data.resize(4, '\0');
      return true;
    case rdBytes:
      type = win::REG_BINARY;
      data = entry.ValueData;
      return true;
    default:
      return false;
  }
}

// One attempt at the entry; raises the message of what failed (the key is closed anyway).
void WriteRegEntry(const TRegItem& entry, const std::string& sk, const std::string& vn) {
  const std::string title = RegKeyTitle(entry.RootKey, sk);
  // Only the three roots are passed on to the registry.
  if (!IsSupportedRootKey(entry.RootKey))
    throw Exception(FormatEngineMessage(msgRegCreateKeyError, title));
  win::HKEY opened = 0;
  win::DWORD disposition = 0;
  if (win::RegCreateKeyExA(static_cast<win::HKEY>(entry.RootKey), sk, 0, nullptr,
                           win::REG_OPTION_NON_VOLATILE,
                           win::KEY_QUERY_VALUE | win::KEY_SET_VALUE | win::KEY_ENUMERATE_SUB_KEYS,
                           nullptr, &opened, &disposition) != win::ERROR_SUCCESS)
    throw Exception(FormatEngineMessage(msgRegCreateKeyError, title));
  TRegKey key(opened);
  if (entry.ValueType == rdKeyOnly) return;
  if ((entry.Flags & gxOnlyNewValue) && RegValuePresent(key.Get(), vn)) return;
  win::DWORD type = 0;
  std::string data;
  if (!ValueToWrite(entry, type, data)) return;
  if (win::RegSetValueExA(key.Get(), vn, 0, type, reinterpret_cast<const win::BYTE*>(data.data()),
                          static_cast<win::DWORD>(data.size())) != win::ERROR_SUCCESS)
    throw Exception(FormatEngineMessage(msgRegWriteKeyError, title));
}

void RecordRegEntry(TUndoChanges& log, const TRegItem& entry, const std::string& sk,
                    const std::string& vn) {
  const std::uint32_t root = entry.RootKey;
  if (entry.Flags & gxRemoveKeyLater) log.AddChange(ukRemoveRegKey, {sk}, root);
  if (entry.Flags & gxRemoveEmptyKeyLater) log.AddChange(ukRemoveRegKeyIfEmpty, {sk}, root);
  if (entry.Flags & gxRemoveValueLater) log.AddChange(ukRemoveRegValue, {sk, vn}, root);
  if (entry.Flags & gxBlankValueLater) log.AddChange(ukEmptyRegValue, {sk, vn}, root);
}

}  // namespace

bool IsSupportedRootKey(std::uint32_t rootKey) {
  return rootKey >= kFirstRootKey && rootKey - kFirstRootKey < 3;
}

std::string RegKeyTitle(std::uint32_t rootKey, const std::string& subKey) {
  std::string root;
  if (IsSupportedRootKey(rootKey)) {
    root = RootKeyTitles[rootKey - kFirstRootKey];
  } else {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(rootKey));
    root = hex;
  }
  return root + "\\" + subKey;
}

void WriteRegistrySettings() {
  TInstallForm& form = CurrentInstallForm();
  for (const auto& entry : SetupState().RegEntries) {
    const std::string sk = ExpandConstants(entry->SubKey);
    const std::string vn = ExpandConstants(entry->ValueName);
    if (IsSupportedRootKey(entry->RootKey) && form.Journal.Active()) {
      TUndoChanges planned;  // the records below, named in the journal before the write
      RecordRegEntry(planned, *entry, sk, vn);
      form.Journal.Intents(planned);
    }
    for (;;) {
      try {
        WriteRegEntry(*entry, sk, vn);
        break;
      } catch (const EAbort&) {
        throw;
      } catch (const std::exception& e) {
        if (AskAbortRetryIgnore(std::string(e.what()) + ".", EngineMessage(msgRetryInstruction)))
          break;  // Ignore: the entry stays unwritten
      }
    }
    // Recorded whether or not the attempt succeeded; but an unsupported root is never
    // handed to the registry, not even by a replay.
    if (IsSupportedRootKey(entry->RootKey)) RecordRegEntry(form.UndoLog, *entry, sk, vn);
  }
  form.AdvanceProgress(kRegistryStepUnits);
}
