// The uninstall registration in the registry.
#include "install/uninstalllisting.h"

#include "common/exception.h"
#include "common/pathstr.h"
#include "common/platformfunc.h"
#include "common/regfunc.h"
#include "common/regkey.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "install/regsettings.h"
#include "setup/state.h"
#include "undo/undokind.h"

const char* const kUninstallListKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

void SetStringValue(win::HKEY key, const std::string& name, const std::string& text,
                    const std::string& title) {
  // Stored with the terminating zero byte.
  if (win::RegSetValueExA(key, name, 0, win::REG_SZ,
                          reinterpret_cast<const win::BYTE*>(text.c_str()),
                          static_cast<win::DWORD>(text.size() + 1)) != win::ERROR_SUCCESS)
    throw Exception(FormatEngineMessage(msgRegWriteKeyError, title));
}

// Any failure to open counts as absent, not only a missing key.
bool KeyExists(win::HKEY parent, const std::string& name) {
  TRegKey key;
  return key.Open(parent, name, win::KEY_QUERY_VALUE) == win::ERROR_SUCCESS;
}

}  // namespace

std::string ListingKeyName(std::int32_t n) {
  // For the title "Editor" and n = 2 this is "Editor_qz2".
  return SetupState().SetupHeader.ProductTitle + "_qz" + std::to_string(n);
}

bool AddUninstallListing() {
  if (!HasNewShell()) return false;
  const TSetupState& state = SetupState();
  TInstallForm& form = CurrentInstallForm();
  // The intents, the undo records and the message title below all use this same root, so a removal
  // looks where the entry was written.
  const win::HKEY root = state.AdminRights ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER;

  // Opened with the right to make the product's key below it too (NT checks it on the
  // parent's handle when the key is new).
  win::HKEY opened = 0;
  win::DWORD disposition = 0;
  // Asked before the create call, because the journal needs its intent ahead of the change. The
  // undo record further down relies on the disposition instead, which tells whether this very call
  // made the key.
  if (!KeyExists(root, kUninstallListKey))
    form.Journal.Intent(ukRemoveRegKeyIfEmpty, {kUninstallListKey},
                        static_cast<std::uint32_t>(root));
  if (win::RegCreateKeyExA(root, kUninstallListKey, 0, nullptr, win::REG_OPTION_NON_VOLATILE,
                           win::KEY_QUERY_VALUE | win::KEY_CREATE_SUB_KEY, nullptr, &opened,
                           &disposition) != win::ERROR_SUCCESS)
    return false;  // silently no registration
  TRegKey parent(opened);
  // A list key made here (a user's first listing) goes again when it is left empty.
  if (disposition == win::REG_CREATED_NEW_KEY)
    form.UndoLog.AddChange(ukRemoveRegKeyIfEmpty, {kUninstallListKey},
                           static_cast<std::uint32_t>(root));

  const bool replace = (state.SetupHeader.Options & hoReplaceUninstallEntry) != 0;
  std::int32_t n = 0;
  // With _qz1, _qz2 and _qz4 present, the loop ends at n = 3. Without replace the entry becomes
  // _qz3; with replace _qz1 and _qz2 are deleted, _qz4 stays behind the gap and the entry becomes
  // _qz1. Since n grows on every round, a key that could not be deleted does not hold the loop up.
  for (;;) {
    ++n;
    if (!KeyExists(parent.Get(), ListingKeyName(n))) break;
    if (replace) DeleteRegKeyTree(parent.Get(), ListingKeyName(n));
  }
  if (replace) n = 1;
  // The full path from the root, for the journal, the undo record and the messages; the key itself
  // is created by its short name below the open parent.
  const std::string path = std::string(kUninstallListKey) + "\\" + ListingKeyName(n);
  const std::string title = RegKeyTitle(static_cast<std::uint32_t>(root), path);

  // Unlike the list key, which is shared with other products and goes only when empty, the
  // product's own key is recorded for removal as it stands.
  form.Journal.Intent(ukRemoveRegKey, {path}, static_cast<std::uint32_t>(root));
  win::HKEY created = 0;
  if (win::RegCreateKeyExA(parent.Get(), ListingKeyName(n), 0, nullptr,
                           win::REG_OPTION_NON_VOLATILE, win::KEY_SET_VALUE, nullptr, &created,
                           &disposition) != win::ERROR_SUCCESS)
    throw Exception(FormatEngineMessage(msgRegCreateKeyError, title));
  {
    TRegKey product(created);
    SetStringValue(product.Get(), "DisplayName", state.SetupHeader.ProductTitle, title);
    // UninstallerPath must have been chosen by PickUninstallNames before this. The quotes keep a
    // path with spaces together as one program name in the command line.
    SetStringValue(product.Get(), "UninstallString", QuoteIfSpaced(form.Run.UninstallerPath),
                   title);
  }
  // Recorded after the list key, so that a newest-first replay removes this key first and the list
  // key can then be found empty.
  form.UndoLog.AddChange(ukRemoveRegKey, {path}, static_cast<std::uint32_t>(root));
  return true;
}
