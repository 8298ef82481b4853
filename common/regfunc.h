// Registry helpers: reading a string value, testing for a value, deleting a key with its
// subkeys, and the Program Files and Common Files paths of the Windows CurrentVersion key.
#pragma once

#include <string>

#include "platform/advapi32/registry.h"

// Reads a REG_SZ or REG_EXPAND_SZ value (unexpanded). Another type or a failed query returns
// false and leaves text unchanged; an empty value gives "" and true.
bool ReadRegString(win::HKEY key, const std::string& valueName, std::string& text);

// Whether the key has the value. For the unnamed (default) value the key's values are
// enumerated, since a query of it may succeed when it was never set.
bool RegValuePresent(win::HKEY key, const std::string& valueName);

// Deletes the subkey and everything below it; on NT subkeys that cannot be deleted are
// passed over and the result is whether the subkey itself went.
bool DeleteRegKeyTree(win::HKEY key, const std::string& subKey);

// A value of HKLM\Software\Microsoft\Windows\CurrentVersion; "" without the new shell or on
// any failure.
std::string CurrentVersionPath(const std::string& valueName);
std::string ProgramFilesDirPath();
std::string CommonFilesDirPath();
