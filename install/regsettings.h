// The registry step of the install sequence, and how the engine names a registry key in
// its messages.
#pragma once

#include <cstdint>
#include <string>

// The names of the three supported root keys, indexed by the root key handle minus
// 0x80000000: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE.
extern const char* const RootKeyTitles[3];

// Whether the root key handle is one of the three the setup data may name.
bool IsSupportedRootKey(std::uint32_t rootKey);

// The key as the messages name it: "HKEY_LOCAL_MACHINE\Software\..."; another root is
// written as its handle in hexadecimal.
std::string RegKeyTitle(std::uint32_t rootKey, const std::string& subKey);

// Writes every registry entry in list order: creates its key (with missing parents) and,
// unless it is rdKeyOnly or gxOnlyNewValue finds the value present, sets the value by its
// type (REG_SZ or REG_EXPAND_SZ expanded with their zero byte, REG_DWORD of 4 bytes,
// REG_BINARY of the stored bytes). A failure asks Abort/Retry/Ignore ("建立注册表键 ... 出错."
// or "写入注册表键 ... 出错."). Then, written or not, the entry's uninstall records are made
// (key, key if empty, value, blank value). A root key other than the three fails as a key
// that cannot be created and is not recorded. No cancel check; advances the gauge by 1000
// at the end.
void WriteRegistrySettings();
