// The copy modes, version and time checks for an existing destination file.
#include "install/existingfile.h"

#include <cstdint>

#include "platform/kernel32/filetime.h"
#include "support/instfunc.h"

namespace {

// The result when the existing file is the newer one.
TExistingFileDecision WhenExistingIsNewer(std::uint8_t copyMode) {
  // Any mode other than exKeepNewer that gets this far leaves the choice to the user.
  return copyMode == exKeepNewer ? edKeep : edAskIfNewer;
}

}  // namespace

TExistingFileDecision DecideOnExistingFile(const TFileItem& entry, const std::string& dest) {
  if (entry.CopyMode == exSkipExisting) return edKeep;
  win::VS_FIXEDFILEINFO existing{};
  // The file is read only when the first two tests leave the question open; without version
  // information there is nothing to compare, so the file is replaced.
  if (!(entry.Flags2 & fxVersionKnown) || entry.CopyMode == exReplaceAlways ||
      !ReadFileVersion(dest, existing))
    return edReplace;
  // As signed numbers, a major version of 32768 (0x80000000) turns negative and ranks below 1.0.
  const auto existingMS = static_cast<std::int32_t>(existing.dwFileVersionMS);
  const auto existingLS = static_cast<std::int32_t>(existing.dwFileVersionLS);
  if (entry.VersionMS != existingMS || entry.VersionLS != existingLS) {
    const bool existingHigher = entry.VersionMS < existingMS ||
                                (entry.VersionMS == existingMS && entry.VersionLS < existingLS);
    return existingHigher ? WhenExistingIsNewer(entry.CopyMode) : edReplace;
  }
  if (!(entry.Flags2 & fxCompareFileTime)) return edKeep;
  std::uint64_t written = 0;
  if (!ReadFileWriteTime(dest, written)) return edReplace;
  // FILETIME takes the low 32 bits first, then the high ones.
  const win::FILETIME utc{static_cast<win::DWORD>(written), static_cast<win::DWORD>(written >> 32)};
  win::FILETIME local{};
  if (!win::FileTimeToLocalFileTime(&utc, &local)) return edReplace;
  // The entry's FileTime is a local time, so the file's UTC time had to be converted before this
  // comparison.
  const win::LONG order = win::CompareFileTime(&local, &entry.FileTime);
  if (order == 0) return edKeep;
  return order > 0 ? WhenExistingIsNewer(entry.CopyMode) : edReplace;
}
