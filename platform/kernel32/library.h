// Libraries of the machine: LoadLibraryA, GetProcAddress and FreeLibrary over host shared
// objects. A library file inside the machine whose content is an ELF shared object is really
// loaded (dlopen) when host programs are trusted; a Windows (PE) library cannot be loaded here
// and fails with ERROR_BAD_EXE_FORMAT.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/kernel32/sysinfo.h"

namespace win {

// An exported function; callers cast it to the function type they expect (void (*)() is the
// generic function pointer type that such casts accept without a warning).
using FARPROC = void (*)();

// Loads a library into this process: only under the trusted host-programs setting
// (platform/machine/hostprograms.h); otherwise it fails with ERROR_ACCESS_DENIED once the file
// is found, and a library's registration export is called in a process of its own instead
// (serverexport.h). A name without extension gets ".dll" (a trailing dot means none). A name
// with a folder part (or a drive) is taken as given, relative to the current directory; a
// bare name is searched in the program's folder (when the process knows its program file),
// the current directory, the system directory, the Windows directory and the folders of the
// machine's PATH, in that order. The same file loaded again gives the same handle and counts
// one more reference. While loaded, the file is open for reading with read sharing only, as
// Windows keeps it, so it cannot be deleted or written.
// Fails with null and the last error: ERROR_MOD_NOT_FOUND (126) for a missing file or a
// missing library it depends on, ERROR_BAD_EXE_FORMAT (193) for a PE library or anything that
// is not a loadable shared object, ERROR_ACCESS_DENIED for a path leading outside the machine
// or a folder, ERROR_SHARING_VIOLATION when the file is open for writing, and the path errors
// of the machine (ERROR_INVALID_NAME, ERROR_NOT_READY, ...).
HMODULE LoadLibraryA(const char* fileName);

// The library file that LoadLibraryA would load: its host path, or false with the error that
// LoadLibraryA would give (no file, a PE library, ...).
bool FindLibraryFile(const char* fileName, std::string& host, DWORD& error);
// The error of a load that the host's loader refused: ERROR_MOD_NOT_FOUND when a library it
// needs is missing, else ERROR_BAD_EXE_FORMAT.
DWORD LibraryLoadError(bool needsMissingLibrary);

// The address of an export by name, or null with ERROR_PROC_NOT_FOUND (127) when the library
// does not export it itself (names found only in the libraries it depends on do not count,
// and ordinals, which shared objects lack, are never found); ERROR_INVALID_HANDLE for a
// handle that is no loaded library.
FARPROC GetProcAddress(HMODULE module, const char* procName);

// Drops one reference; the last unloads the library and closes its file. FALSE with
// ERROR_INVALID_HANDLE for a handle that is no loaded library.
BOOL FreeLibrary(HMODULE module);

}  // namespace win
