// The file calls of the emulated machine: open, read, write, seek, size, close, delete, move,
// copy, attributes and times. Results and last-error codes as Win32 gives them; share modes
// hold across the processes working on the same machine.
#pragma once

#include <string>

#include "platform/base/fileconst.h"
#include "platform/base/wintypes.h"
#include "platform/kernel32/filetime.h"

namespace win {

// Opens or creates a file. desiredAccess: GENERIC_READ / GENERIC_WRITE / DELETE (0 to ask for
// attributes only); shareMode: FILE_SHARE_ bits; creationDisposition: CREATE_NEW ...
// TRUNCATE_EXISTING; flagsAndAttributes: attributes of a new file, FILE_FLAG_DELETE_ON_CLOSE,
// FILE_FLAG_BACKUP_SEMANTICS (to open a folder for its times). Returns INVALID_HANDLE_VALUE on
// failure. An existing file opened by OPEN_ALWAYS / CREATE_ALWAYS leaves the last error at
// ERROR_ALREADY_EXISTS.
HANDLE CreateFileA(const std::string& fileName, DWORD desiredAccess, DWORD shareMode,
                   void* securityAttributes, DWORD creationDisposition, DWORD flagsAndAttributes,
                   HANDLE templateFile);
// CreateFileA with CREATE_NEW whose new file has creationTime as its creation time from the
// start, as if set by SetFileTime at once: its state is written once, and no other process
// sees the file with another creation time in between.
HANDLE CreateNewFileA(const std::string& fileName, DWORD desiredAccess, DWORD shareMode,
                      DWORD flagsAndAttributes, const FILETIME& creationTime);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod);
DWORD GetFileSize(HANDLE file, DWORD* fileSizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// Closes any handle of the emulation (files, processes, ...): ERROR_INVALID_HANDLE if unknown.
BOOL CloseHandle(HANDLE object);

BOOL DeleteFileA(const std::string& fileName);
// Renames or moves a file or folder; a file may move to another drive (copied, then deleted),
// a folder may not (ERROR_NOT_SAME_DEVICE). An existing destination gives
// ERROR_ALREADY_EXISTS.
BOOL MoveFileA(const std::string& existingFileName, const std::string& newFileName);
// The immediate part of MoveFileExA: MOVEFILE_REPLACE_EXISTING and MOVEFILE_COPY_ALLOWED.
// (MOVEFILE_DELAY_UNTIL_REBOOT belongs to the restart support and is refused here with
// ERROR_INVALID_PARAMETER.)
BOOL MoveFileNow(const std::string& existingFileName, const std::string& newFileName, DWORD flags);
// Copies a file with its attributes and last-write time.
BOOL CopyFileA(const std::string& existingFileName, const std::string& newFileName,
               BOOL failIfExists);

DWORD GetFileAttributesA(const std::string& fileName);
BOOL SetFileAttributesA(const std::string& fileName, DWORD fileAttributes);
BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                 FILETIME* lastWriteTime);
// Needs a handle opened for writing.
BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime);

BOOL CreateDirectoryA(const std::string& pathName, void* securityAttributes);
BOOL RemoveDirectoryA(const std::string& pathName);

// The process error mode (SEM_ bits); returns the previous mode.
UINT SetErrorMode(UINT mode);

}  // namespace win
