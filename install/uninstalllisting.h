// The uninstall registration: the product's entry in the system's list of installed programs.
#pragma once

#include <cstdint>
#include <string>

// The key of the list of installed programs, under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
extern const char* const kUninstallListKey;

// The name of the product's entry number n: ProductTitle + "_qz" + n.
std::string ListingKeyName(std::int32_t n);

// Writes the product's entry (DisplayName and UninstallString) under HKEY_LOCAL_MACHINE with
// administrative rights, else under HKEY_CURRENT_USER, and records it for removal. The entry
// takes the first number n whose key does not exist; with hoReplaceUninstallEntry the whole
// unbroken run of existing entries 1, 2, ... is deleted first (not recorded, not restored)
// and number 1 is used. A list key that did not exist yet (a user's first listing under
// HKEY_CURRENT_USER) is recorded for removal when it is left empty. Returns false without writing
// anything on Windows without the new shell or when the list's key cannot be opened. Raises
// "建立注册表键 ... 出错" or "写入注册表键 ... 出错" when the entry cannot be created or written.
bool AddUninstallListing();
