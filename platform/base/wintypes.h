// Win32 scalar types, handles and error codes as the emulated API uses them.
#pragma once

#include <cstdint>

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using BOOL = int;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

// BOOL is an int and any nonzero value counts as true, so test results against FALSE rather than
// for equality with TRUE.
constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// Opaque handles are small integers handed out by the emulation; 0 is never valid.
using HANDLE = std::uintptr_t;
// All bits set, the same value as kCurrentProcessHandle, so the number alone cannot tell the two
// apart; the call that receives it decides.
constexpr HANDLE INVALID_HANDLE_VALUE = static_cast<HANDLE>(-1);

// Registry keys: the predefined roots carry their Win32 values; opened keys are handles.
using HKEY = std::uintptr_t;
// The unsigned literals widen without sign extension, so on a 64-bit host the upper half stays 0.
// AddHandle counts up from 0x100 in steps of 4 and would reach this range only after some 500
// million handles.
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// One 64-bit count of 100-nanosecond units, split in two. Widen the high half to ULONGLONG before
// shifting it by 32: high 1 and low 0 is 4294967296 units, about 429.5 seconds.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
  friend bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
  }
  friend bool operator!=(const FILETIME& a, const FILETIME& b) { return !(a == b); }
};

// In Win32 this length includes the ending zero, which leaves 259 characters for the path itself.
constexpr DWORD MAX_PATH = 260;

// System error codes (winerror.h numbers).
constexpr DWORD ERROR_SUCCESS = 0;
// Equal to ERROR_SUCCESS, so the two cannot both be case labels in one switch.
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
// By Win32 custom this code means that the last name is missing, and the next one that a folder on
// the way to it is.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_CURRENT_DIRECTORY = 16;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
// The normal end of a file search, not a fault; ERROR_NO_MORE_ITEMS plays the same part when
// registry keys are enumerated.
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
// Win32 also sets this code when CREATE_ALWAYS or OPEN_ALWAYS succeeds on an existing file, while
// CREATE_NEW fails with ERROR_FILE_EXISTS.
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
// AdjustTokenPrivileges can return TRUE and still leave this code, so its callers must read the
// last error after success as well.
constexpr DWORD ERROR_NOT_ALL_ASSIGNED = 1300;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
// From here on the numbers no longer ascend; search the whole list before adding a code.
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_BAD_DEVICE = 1200;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_BAD_LENGTH = 24;

}  // namespace win
