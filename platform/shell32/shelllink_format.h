// The Shell Link binary format (.lnk): encodes what a shell link object holds, plus facts
// about its target and the target's drive, into the bytes of a link file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace win {

// One component of the target path below the drive root, as the file system reports it.
struct LinkPathItem {
  std::string longName;   // code page 936
  std::string shortName;  // the 8.3 name (code page 936); empty: same as longName
  bool isDirectory = false;
  DWORD attributes = 0;
  DWORD fileSize = 0;
  FILETIME creationTime, accessTime, writeTime;
};

struct ShellLinkData {
  // Code page 936 texts. The target is an absolute machine path ("C:\dir\file" or
  // "\\server\share\file"); any other text is stored as the relative path only.
  std::string targetPath;
  std::string arguments;
  std::string workingDir;
  std::string iconLocation;
  std::string description;
  std::string relativePath;
  int iconIndex = 0;
  int showCmd = 1;
  WORD hotkey = 0;

  // The target's own facts (header), when it exists.
  bool targetExists = false;
  DWORD targetAttributes = 0;
  DWORD targetSize = 0;
  FILETIME targetCreation, targetAccess, targetWrite;

  // The volume of a drive-letter target (LinkInfo VolumeID).
  DWORD driveType = 3;  // DRIVE_FIXED
  DWORD volumeSerial = 0;
  std::string volumeLabel;

  // The target's path items below the drive root for the LinkTargetIDList; empty writes no
  // ID list (a UNC or relative target never has one).
  std::vector<LinkPathItem> pathItems;
};

// LinkFlags of the header.
constexpr DWORD SLDF_HAS_ID_LIST = 0x1;
constexpr DWORD SLDF_HAS_LINK_INFO = 0x2;
constexpr DWORD SLDF_HAS_NAME = 0x4;
constexpr DWORD SLDF_HAS_RELPATH = 0x8;
constexpr DWORD SLDF_HAS_WORKINGDIR = 0x10;
constexpr DWORD SLDF_HAS_ARGS = 0x20;
constexpr DWORD SLDF_HAS_ICONLOCATION = 0x40;
constexpr DWORD SLDF_UNICODE = 0x80;

// The longest text a StringData entry can hold (its count is 16 bits), in UTF-16 units.
constexpr std::size_t kMaxLinkStringUnits = 0xFFFF;

// Encodes the link. Throws std::length_error when a part does not fit its field: a text
// longer than kMaxLinkStringUnits, a shell item or ID list beyond its 16-bit size (a size is
// never written wrapped, which would send readers to the wrong place).
std::vector<std::uint8_t> EncodeShellLink(const ShellLinkData& link);

// The relative path from the folder of linkFile to target (".\a.txt", "..\b\c.exe"), the
// way the shell stores it; empty when both are not on the same drive or share.
std::string RelativeLinkPath(const std::string& linkFile, const std::string& target);

// A FILETIME as the FAT date (low word) and time (high word) shell items carry; 0 for a
// zero time or one outside the FAT range (1980..2107).
DWORD FileTimeToFatDateTime(const FILETIME& time);

}  // namespace win
