// Windows paths of the machine: full path names, the process's current directories, the
// mapping of drive letters and UNC shares to host folders (names matched without regard to
// case, 8.3 aliases accepted), short names, and confinement: nothing resolves outside the
// host folder of its drive or share.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/machine/drives.h"

namespace win {

// A full path split into its root ("C:" or "\\SERVER\SHARE") and its components.
struct FullPath {
  std::string root;
  std::vector<std::string> parts;
  bool trailingSeparator = false;
  // "C:\a\b", "C:\" for a drive root, "\\S\SH" or "\\S\SH\a" for a share.
  std::string Text() const;
  std::size_t TextSize() const;  // Text().size(), without making the text
  bool IsUnc() const { return root.size() > 2; }
};

// Makes a path full the Windows way: "/" counts as "\", "." and ".." are resolved (never above
// the root), trailing dots and blanks of a name go, "X:name" is relative to the current
// directory of drive X:, "\name" to the root of the current drive. Sets the last error
// (ERROR_PATH_NOT_FOUND for an empty path, ERROR_BAD_PATHNAME for an incomplete UNC root).
bool ParseFullPath(const std::string& path, FullPath& out);

struct ResolvedPath {
  FullPath full;
  std::string host;        // the host path of the object, or of the name to create
  std::string hostParent;  // the host folder that holds it (empty for a root)
  std::string name;        // the object's name as stored (as given when it does not exist)
  Drive* drive = nullptr;  // null for a UNC share
  bool exists = false;
  bool isDir = false;
  bool isRoot = false;
  bool ReadOnly() const { return drive && drive->ReadOnly(); }
  DWORD WriteError() const { return drive ? drive->WriteError() : ERROR_ACCESS_DENIED; }
};

// Resolves a path of the current machine. Every component but the last must exist as a
// folder; the last may be missing (exists is false then). Fails with the last error set:
// ERROR_PATH_NOT_FOUND (missing folder or unknown drive), ERROR_NOT_READY (drive without
// medium), ERROR_BAD_NETPATH (unknown share), ERROR_INVALID_NAME (bad characters),
// ERROR_FILENAME_EXCED_RANGE (too long), ERROR_ACCESS_DENIED (a link leading outside).
bool ResolvePathEx(const std::string& path, ResolvedPath& out);

// True when path names a folder that an earlier resolution of this process found and that is
// kept true by the host's change notices (so it is there now), answered without asking the
// host; false says nothing either way. For callers that only need to know a folder exists.
bool IsKeptFolder(const std::string& path);

// The host path of a Windows path, as ResolvePathEx finds it: "" with the last error set
// when the path cannot be resolved. For other units of platform/ that keep files on a drive.
std::string ResolvePath(const std::string& winPath);

// The Windows path under which the machine reaches a host path: through the drive whose
// folder holds it, else through a CD-ROM drive mapped for this run at the first free letter
// from D: (the path's folder becomes its root). "" when no letter is free.
std::string MapHostPath(const std::string& hostPath);
// The same without mapping a drive: "" when no drive holds the host path.
std::string WindowsPathOfHost(const std::string& hostPath, bool mapNewDrive);

// One entry of a host folder with its Windows name and its 8.3 alias ("" when the name is a
// legal 8.3 name itself).
struct FolderEntry {
  std::string hostName;
  std::string name;
  std::string alias;
  bool isDir = false;
};
// The entries of a host folder in name order; false when it cannot be read. withKinds false
// leaves isDir unset (no look at each entry), for callers after names and aliases only.
bool ListFolder(const std::string& hostDir, std::vector<FolderEntry>& out, bool withKinds = true);

DWORD GetFullPathNameA(const std::string& fileName, DWORD bufferLength, char* buffer,
                       char** filePart);
DWORD GetShortPathNameA(const std::string& longPath, char* shortPath, DWORD bufferLength);
DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer);
BOOL SetCurrentDirectoryA(const std::string& pathName);

}  // namespace win
