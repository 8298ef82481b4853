// The machine's drives as Win32 reports them: the drive bit mask, drive types, free space,
// volume information and the network names of network drives.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

constexpr DWORD FS_CASE_SENSITIVE = 0x1;
constexpr DWORD FS_CASE_IS_PRESERVED = 0x2;
constexpr DWORD FS_UNICODE_STORED_ON_DISK = 0x4;
constexpr DWORD FS_PERSISTENT_ACLS = 0x8;
constexpr DWORD FS_FILE_COMPRESSION = 0x10;

DWORD GetLogicalDrives();
// rootPathName: "C:\" (or "C:"), "\\SERVER\SHARE\", or null for the current drive.
UINT GetDriveTypeA(const char* rootPathName);
// The host's free space, or the drive's override; the Windows 95 family reports at most
// 2 GB (as it did before FAT32). ERROR_NOT_READY for a drive without medium.
BOOL GetDiskFreeSpaceA(const char* rootPathName, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                       DWORD* numberOfFreeClusters, DWORD* totalNumberOfClusters);
// rootPathName needs its trailing backslash (ERROR_INVALID_NAME otherwise), as on Windows.
BOOL GetVolumeInformationA(const char* rootPathName, char* volumeNameBuffer, DWORD volumeNameSize,
                           DWORD* volumeSerialNumber, DWORD* maximumComponentLength,
                           DWORD* fileSystemFlags, char* fileSystemNameBuffer,
                           DWORD fileSystemNameSize);
// Returns the error code itself: NO_ERROR, ERROR_NOT_CONNECTED for a local drive,
// ERROR_BAD_DEVICE for no drive, ERROR_MORE_DATA with the size needed in *length.
DWORD WNetGetConnectionA(const char* localName, char* remoteName, DWORD* length);

}  // namespace win
