// The drives and network shares of a machine as its profile (machine.json) describes them,
// plus the drives a process maps for its run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/wintypes.h"

namespace win {

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

struct Drive {
  char letter = 'C';        // upper case
  UINT type = DRIVE_FIXED;  // DRIVE_...
  std::string host;         // absolute host folder; empty: no medium inserted
  std::string label;        // volume label, code page 936
  DWORD serial = 0;
  std::string fileSystem;              // "NTFS", "FAT", "CDFS"
  std::optional<ULONGLONG> freeBytes;  // overrides the host's free space
  std::string unc;                     // network drives: \\SERVER\SHARE (code page 936)
  bool writeProtected = false;         // a write-protected floppy
  bool runMapped = false;              // mapped by this process for its run, not in the profile

  std::string Root() const { return std::string(1, letter) + ":\\"; }
  bool ReadOnly() const { return type == DRIVE_CDROM || writeProtected; }
  // The error a write to the drive fails with: ERROR_ACCESS_DENIED on a CD,
  // ERROR_WRITE_PROTECT on a write-protected floppy.
  DWORD WriteError() const;
};

struct Share {
  std::string unc;   // \\SERVER\SHARE (code page 936)
  std::string host;  // absolute host folder
};

// Names used in machine.json for the drive types, and back (0 for an unknown name).
const char* DriveTypeName(UINT type);
UINT DriveTypeFromName(const std::string& name);
// The file system a drive of this type has by default on the platform.
std::string DefaultFileSystem(UINT type, bool nt);

// Reads the "drives" and "shares" arrays; relative host folders are taken from the machine
// directory. Throws std::runtime_error on a malformed entry.
std::vector<Drive> ParseDrives(const nlohmann::json& profile, const std::string& root, bool nt);
std::vector<Share> ParseShares(const nlohmann::json& profile, const std::string& root);
nlohmann::json DriveToJson(const Drive& drive, const std::string& root);

}  // namespace win
