// The texts of `winsim reg`: key names, value types and data as Windows' reg command writes
// and reads them. Texts here are code page 936 unless a function says otherwise.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/advapi32/registry.h"

// A command line that reg would refuse (exit code 2).
struct RegMisuse : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// A switch such as /v, written with "/" or "-", in any case.
bool RegSwitchEquals(const std::string& arg, const char* name);

// ROOT\SUBKEY with ROOT HKLM, HKCU, HKCR, HKU or their full names; false for anything else.
bool ParseRegKey(const std::string& key, win::HKEY* root, std::string* path);
std::string RegKeyTitle(win::HKEY root, const std::string& path);

// The message for a registry error code (English, as winsim writes its messages).
std::string RegErrorText(win::LONG code);

// The line reg query /ve shows for a default value that was never set.
std::string RegUnsetDefaultLine();

// REG_SZ ... by name; throws RegMisuse for an unknown name.
win::DWORD RegTypeFromName(const std::string& name);
const char* RegTypeName(win::DWORD type);
// The bytes reg add stores for /d text: texts with their NUL; REG_MULTI_SZ split at the
// separator; REG_DWORD from decimal or 0x hexadecimal; REG_BINARY from hex digits. Throws
// RegMisuse for data that does not fit the type.
std::string RegDataFromText(win::DWORD type, const std::string& text, const std::string& separator);
// How reg query shows the data of a value.
std::string RegDataForDisplay(win::DWORD type, const std::string& data);

// "    NAME    TYPE    DATA" for one value of an open key; nothing when it is missing.
std::optional<std::string> RegQueryLine(win::HKEY key, const std::string& name);
// reg query's listing of a key: its values, then its subkeys' names, or with recurse every
// key below it with its values.
std::string RegQueryText(win::HKEY key, const std::string& title, bool recurse);
std::vector<std::string> RegValueNames(win::HKEY key);

// A code page 936 text with CR LF line ends as UTF-8 with LF line ends, for the terminal.
std::string RegTextForTerminal(const std::string& text);
