/*
 * Answers the Win32 volume calls from the current machine's drive table, asking the host only for
 * path resolution and free space. The calls that take a root pass it through VolumeRoot, which
 * normalizes and checks it, and then find the drive by letter or by network name with DriveOfRoot.
 * A share that no drive is mapped to has no drive entry, so callers must handle a null drive.
 */
#include "platform/kernel32/volumes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/charwalk.h"
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/apibuffer.h"
#include "platform/kernel32/names.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/drives.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// The root a volume call names, as a full path; the current drive for null.
bool VolumeRoot(const char* root, bool needBackslash, FullPath& fp) {
  // Null and "" both mean the current drive: "C:\DIR\SUB" is cut to "C:\".
  std::string text = root ? root : "";
  if (text.empty()) text = CurrentMachine().Process().currentDir.substr(0, 3);
  std::replace(text.begin(), text.end(), '/', '\\');
  // Checked before the next line completes "C:", so a bare drive fails here when the backslash is
  // required. The test goes by characters because the second byte of a code page 936 character can
  // equal a backslash.
  if (needBackslash && !EndsWithChar936(text, '\\')) return Fail(ERROR_INVALID_NAME);
  if (text.size() == 2 && text[1] == ':') text += "\\";
  // Parts left after the root mean a folder such as "C:\DIR", which is no volume root.
  if (!ParseFullPath(text, fp) || !fp.parts.empty()) return Fail(ERROR_INVALID_NAME);
  return true;
}

Drive* DriveOfRoot(const FullPath& fp) {
  Machine& m = CurrentMachine();
  if (!fp.IsUnc()) return m.FindDrive(fp.root[0]);
  // A network root has no letter to look up, so the remote drives are searched for one connected
  // to that share.
  for (auto& d : m.Drives())
    if (d.type == DRIVE_REMOTE && NamesEqual(d.unc, fp.root)) return &d;
  return nullptr;
}

DWORD FileSystemFlags(const std::string& fs) {
  if (fs == "NTFS")
    return FS_CASE_SENSITIVE | FS_CASE_IS_PRESERVED | FS_UNICODE_STORED_ON_DISK |
           FS_PERSISTENT_ACLS | FS_FILE_COMPRESSION;
  if (fs == "CDFS") return FS_CASE_IS_PRESERVED | FS_UNICODE_STORED_ON_DISK;
  return FS_CASE_IS_PRESERVED | FS_UNICODE_STORED_ON_DISK;  // FAT with long names
}

}  // namespace

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  // Bit 0 stands for A, so drives A and C give binary 101, which is 5.
  for (const auto& d : CurrentMachine().Drives())
    mask |= 1u << (d.letter - 'A');
  return mask;
}

UINT GetDriveTypeA(const char* rootPathName) {
  FullPath fp;
  if (!VolumeRoot(rootPathName, false, fp)) return DRIVE_NO_ROOT_DIR;
  if (const Drive* d = DriveOfRoot(fp)) return d->type;
  // A share can be reached without a drive letter and still counts as remote.
  if (fp.IsUnc()) {
    for (const auto& s : CurrentMachine().Shares())
      if (NamesEqual(s.unc, fp.root)) return DRIVE_REMOTE;
  }
  return DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceA(const char* rootPathName, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                       DWORD* freeClusters, DWORD* totalClusters) {
  FullPath fp;
  if (!VolumeRoot(rootPathName, false, fp)) return FALSE;
  ResolvedPath r;
  if (!ResolvePathEx(fp.Text(), r)) return FALSE;
  ULONGLONG total = 0, free = 0;
  if (host::FreeSpace(r.host, total, free) != 0) return Fail(ERROR_NOT_READY);
  if (r.drive && r.drive->type == DRIVE_CDROM) free = 0;
  // The override comes after the CD-ROM rule and so wins over it. The total is raised where
  // needed, so that free space never exceeds it.
  if (r.drive && r.drive->freeBytes) {
    free = *r.drive->freeBytes;
    total = std::max(total, free);
  }
  bool nt = CurrentMachine().IsNT();
  // The Windows 95 family cannot report more than 2 GB (64 sectors of 512 bytes, 65535 clusters).
  DWORD spc = nt ? 8 : 64, bps = 512;
  ULONGLONG cluster = static_cast<ULONGLONG>(spc) * bps;
  // Outside NT a cluster is 64 * 512 = 32768 bytes, so 10 GB free would be 327680 clusters and is
  // reported as 65535. The limit is applied before the cast to DWORD, which would otherwise drop
  // high bits.
  ULONGLONG limit = nt ? 0xFFFFFFFFull : 65535;
  if (sectorsPerCluster) *sectorsPerCluster = spc;
  if (bytesPerSector) *bytesPerSector = bps;
  if (freeClusters) *freeClusters = static_cast<DWORD>(std::min(free / cluster, limit));
  if (totalClusters) *totalClusters = static_cast<DWORD>(std::min(total / cluster, limit));
  return TRUE;
}

BOOL GetVolumeInformationA(const char* rootPathName, char* volumeName, DWORD volumeNameSize,
                           DWORD* serial, DWORD* maxComponent, DWORD* flags, char* fsName,
                           DWORD fsNameSize) {
  FullPath fp;
  if (!VolumeRoot(rootPathName, true, fp)) return FALSE;
  ResolvedPath r;
  if (!ResolvePathEx(fp.Text(), r)) return FALSE;
  // Without a drive entry the volume reports an empty label, NTFS and serial number 0.
  const Drive* d = DriveOfRoot(fp);
  std::string label = d ? d->label : std::string();
  std::string fs = d ? d->fileSystem : std::string("NTFS");
  if (volumeName && volumeNameSize > 0) {
    // The size counts the final NUL: an 11-character label needs 12. A name that does not fit is
    // an error and is never cut.
    if (label.size() + 1 > volumeNameSize) return Fail(ERROR_BAD_LENGTH);
    std::memcpy(volumeName, label.c_str(), label.size() + 1);
  }
  if (fsName && fsNameSize > 0) {
    if (fs.size() + 1 > fsNameSize) return Fail(ERROR_BAD_LENGTH);
    std::memcpy(fsName, fs.c_str(), fs.size() + 1);
  }
  if (serial) *serial = d ? d->serial : 0;
  if (maxComponent) *maxComponent = fs == "CDFS" ? 110 : 255;
  if (flags) *flags = FileSystemFlags(fs);
  return TRUE;
}

DWORD WNetGetConnectionA(const char* localName, char* remoteName, DWORD* length) {
  std::string name = localName ? localName : "";
  if (name.size() != 2 || name[1] != ':') return ERROR_BAD_DEVICE;
  const Drive* d = CurrentMachine().FindDrive(name[0]);
  if (!d) return ERROR_BAD_DEVICE;
  // Tested before the length pointer, so a local drive gives ERROR_NOT_CONNECTED even when length
  // is null.
  if (d->type != DRIVE_REMOTE || d->unc.empty()) return ERROR_NOT_CONNECTED;
  if (!length) return ERROR_INVALID_PARAMETER;
  // A null buffer is a query for the size: "\\SERVER\SHARE" sets *length to 15, NUL included. On
  // success *length is left as the caller set it.
  if (!remoteName || d->unc.size() + 1 > *length) {
    *length = static_cast<DWORD>(d->unc.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(remoteName, d->unc.c_str(), d->unc.size() + 1);
  return NO_ERROR;
}

}  // namespace win
