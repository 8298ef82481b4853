// Finding and reading the data slice files.
#include "install/slices.h"

#include <algorithm>
#include <cstring>

#include "common/exception.h"
#include "common/fileattr.h"
#include "common/pathstr.h"
#include "common/syspaths.h"
#include "install/cancel.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "install/newdiskform.h"
#include "platform/base/fileconst.h"
#include "setup/state.h"
#include "zlibio/littleendian.h"

namespace {

constexpr char kSliceId[8] = {'q', 'd', 's', 'k', 'a', '3', '2', 0x1A};
constexpr std::uint32_t kSliceHeaderSize = 12;

}  // namespace

TDataFiles& DataFiles() {
  // Built on the first call and shared from then on by FindSliceFile, CheckSliceHeader and both
  // callbacks.
  static TDataFiles files;
  return files;
}

void FailCorruptData() {
  throw Exception(EngineMessage(msgCorruptData));
}

std::string SliceFileName(std::int32_t n) {
  return "SETUP." + std::to_string(n);
}

std::string FindSliceFile(std::int32_t n) {
  const std::string name = SliceFileName(n);
  const std::string sibling = "..\\DISK" + std::to_string(n) + "\\" + name;
  const std::string& current = DataFiles().CurrentSourceDir;
  const std::string& source = SetupState().SourceDir;
  // With CurrentSourceDir D:\DISK1 and n = 2, this tries D:\DISK1\SETUP.2 and, as its sibling,
  // D:\DISK2\SETUP.2. A hit leaves CurrentSourceDir as it is; only the dialog changes it.
  for (const std::string& candidate :
       {AppendPathSep(current) + name, AppendPathSep(source) + name,
        FullPathOf(AppendPathSep(current) + sibling), FullPathOf(AppendPathSep(source) + sibling)})
    if (IsExistingFile(candidate)) return candidate;
  std::string directory = source;
  if (InstallForm) InstallForm->FlushProgressPaint();
  if (!AskForDisk(n, name, directory)) throw EAbort();
  DataFiles().CurrentSourceDir = directory;
  return AppendPathSep(directory) + name;
}

void OpenSourceFile(const std::string& path) {
  DataFiles().SourceFile.Open(path, win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING);
}

void CheckSliceHeader() {
  TWinFile& file = DataFiles().SourceFile;
  // Eight bytes of ID, then the file's size as a 32-bit little-endian number. Reading exactly
  // these 12 leaves the file at byte 12, where ReadSliceData goes on with the stream.
  std::uint8_t header[kSliceHeaderSize];
  file.ReadExact(header, 8);
  if (std::memcmp(header, kSliceId, 8) != 0) FailCorruptData();
  file.ReadExact(header + 8, 4);
  if (GetUInt32LE(header + 8) != file.Size()) FailCorruptData();
}

std::int32_t ReadSliceData(void* buffer, std::int32_t count, void* context) {
  auto& state = *static_cast<TFileCopyState*>(context);
  TDataFiles& files = DataFiles();
  // Fixed before the loop: the call delivers exactly this many bytes or raises. A count of 500
  // with 120 bytes left gives 120, and a BytesLeft of zero or below gives 0, so nothing is read.
  const std::int32_t result = std::min(count, std::max(state.BytesLeft, 0));
  auto* at = static_cast<std::uint8_t*>(buffer);
  std::int32_t n = result;
  while (n > 0) {
    // A short read means that the slice has ended. With 100 bytes wanted and 40 left in the slice,
    // n becomes 60, at moves on by 40 and the next slice supplies the rest.
    const auto read = static_cast<std::int32_t>(files.SourceFile.Read(at, n));
    state.BytesLeft -= read;
    if (read == n) break;
    n -= read;
    at += read;
    if (state.CurrentSlice >= state.LastSlice) FailCorruptData();
    // OpenSourceFile would close the old slice too, but only after the disk dialog; closing here
    // releases the old disk before the user is asked to change it.
    files.SourceFile.Close();
    ++state.CurrentSlice;
    OpenSourceFile(FindSliceFile(state.CurrentSlice));
    CheckSliceHeader();
  }
  if (InstallForm) InstallForm->AdvanceProgress(result);
  CheckForCancel();
  return result;
}

std::int32_t WriteDestData(const void* buffer, std::int32_t count, void* context) {
  // The total is tested before the write, so this callback never stores more than ExpectedSize
  // bytes: with 100 expected and 90 written, 10 more pass and 11 raise.
  auto& state = *static_cast<TFileCopyState*>(context);
  // Summed in 64 bits: a damaged size never wraps around into an accepted one.
  if (static_cast<std::int64_t>(state.BytesWritten) + count > state.ExpectedSize) FailCorruptData();
  DataFiles().DestFile.Write(buffer, static_cast<std::uint32_t>(count));
  state.BytesWritten += count;
  return count;
}
