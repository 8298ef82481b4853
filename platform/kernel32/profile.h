// The profile functions: INI files of the machine (GetPrivateProfileStringA and friends) and
// the Windows profile WIN.INI in the Windows folder, with the Windows semantics.
#pragma once

#include "platform/base/wintypes.h"

namespace win {

// Names are C strings in code page 936; a null pointer is the "missing" argument that
// changes the call's meaning. A file name without a folder (no "\", "/" or drive) lies in the
// Windows folder; a null file name is WIN.INI. A read uses the file as parsed by an earlier
// call only while the host file's size, modification time and inode are unchanged, and every
// change is written at once, so processes sharing a file always see each other's changes.
//
// Reads copy the value (quotes around it removed), or the default when the file, section or
// key is missing (a null default is "", trailing blanks of the default are dropped; a missing
// file sets the last error to ERROR_FILE_NOT_FOUND). A null section lists the section names,
// a null key the section's keys: each name ends with a NUL and the list with one more. The
// result is the number of characters copied without the final NUL; a value cut short by the
// buffer gives size - 1, a cut list size - 2 (still ending with two NULs).
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName);
DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size);

// The value read as an integer (decimal, or hexadecimal after "0x"); the default when the
// key is missing or empty.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName);
UINT GetProfileIntA(const char* section, const char* key, int defaultValue);

// Writes value as key=value. A null value deletes the key, a null key the whole section
// (deleting what is not there succeeds). A null section fails with ERROR_FILE_NOT_FOUND,
// except that all three null only flushes (writes are never held back) and, as documented,
// returns FALSE with the last error ERROR_SUCCESS. A missing
// file is created when its folder exists. Names or values that a line cannot hold (a line
// break; "=" in a key, "]" in a section name) fail with ERROR_INVALID_PARAMETER and change
// nothing, instead of damaging the file.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
BOOL WriteProfileStringA(const char* section, const char* key, const char* value);

// The section's lines as key=value strings, each ending with a NUL, then one more NUL; the
// result counts like a list (size - 2 when cut).
DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size,
                                const char* fileName);
// Replaces the section's lines by the NUL-separated key=value strings of data (ended by an
// empty string); null data deletes the section.
BOOL WritePrivateProfileSectionA(const char* section, const char* data, const char* fileName);
// The section names, as with a null section in GetPrivateProfileStringA.
DWORD GetPrivateProfileSectionNamesA(char* buffer, DWORD size, const char* fileName);

}  // namespace win
