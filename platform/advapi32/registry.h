// The registry of the emulated machine (registry.db, SQLite): keys and typed values under
// the predefined roots, with the Win32 calls' arguments, results and error codes.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

using REGSAM = DWORD;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
// The generic rights (GENERIC_READ ... of the file calls) map to KEY_READ, KEY_WRITE and
// KEY_ALL_ACCESS.

// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes, as on Windows. On Windows NT a
// user without administrative rights may read but not change HKEY_LOCAL_MACHINE
// (ERROR_ACCESS_DENIED), and a handle allows only the access it was opened with; the
// Windows 95 family checks nothing. Opened keys are small integers valid in this process;
// another value gives ERROR_INVALID_HANDLE, a key deleted meanwhile ERROR_KEY_DELETED.
//
// All functions return a system error code (ERROR_SUCCESS on success), as Win32 does.
// Sizes are in bytes; a null data pointer asks for type and size only. Texts are code
// page 936; REG_SZ data includes its terminating NUL in the stored size.
// Closes the process's connection to the registry database (its open keys become invalid),
// so that the database holds everything in registry.db itself; the next call opens it again.
// A machine made in one folder and renamed into place closes it before the rename.
void CloseRegistry();

LONG RegCreateKeyExA(HKEY key, const std::string& subKey, DWORD reserved, const char* className,
                     DWORD options, REGSAM access, void* security, HKEY* result,
                     DWORD* disposition);
LONG RegOpenKeyExA(HKEY key, const std::string& subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegQueryValueExA(HKEY key, const std::string& valueName, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* dataSize);
LONG RegSetValueExA(HKEY key, const std::string& valueName, DWORD reserved, DWORD type,
                    const BYTE* data, DWORD dataSize);
LONG RegDeleteValueA(HKEY key, const std::string& valueName);
// On the Windows 95 family this removes the subkeys too; on NT only a key without subkeys.
LONG RegDeleteKeyA(HKEY key, const std::string& subKey);
// Removes the subkey with everything below it (the later Win32 call of this name); used by
// tools. Same rights as RegDeleteKeyA.
LONG RegDeleteTreeA(HKEY key, const std::string& subKey);
// Subkeys enumerate in a stable order (by name, without regard to case), values in the
// order they were first set. A name that does not fit gives ERROR_MORE_DATA.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                   char* className, DWORD* classSize, FILETIME* lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* dataSize);
LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values,
                      DWORD* maxValueNameLen, DWORD* maxValueLen, DWORD* securityDescriptor,
                      FILETIME* lastWrite);

// While an object of this kind lives, this process changes the registry as the system would
// (every key writable, HKEY_LOCAL_MACHINE too): for tools that build or edit a machine from
// outside, such as winsim. Programs inside the machine never use it.
class RegistrySystemAccess {
 public:
  RegistrySystemAccess();
  ~RegistrySystemAccess();
  RegistrySystemAccess(const RegistrySystemAccess&) = delete;
  RegistrySystemAccess& operator=(const RegistrySystemAccess&) = delete;
};

}  // namespace win
