// The machine file byte source: the shared read buffer fills itself through SetFilePointer
// and ReadFile; every failure is an EInOutError carrying the Win32 error and the system's
// Chinese text for it.
#include "setup/machinefile.h"

#include "common/exception.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"

namespace {

[[noreturn]] void RaiseError(win::DWORD code) {
  // Where the system has no text for a code, the message is built from the number, such as "I/O
  // error 38".
  std::string text = win::SystemErrorText(code);
  if (text.empty()) text = "I/O error " + std::to_string(code);
  throw EInOutError(code, text);
}

constexpr win::DWORD kErrorHandleEOF = 38;
constexpr win::DWORD kErrorNegativeSeek = 131;

}  // namespace

// Call this directly after the failed call, because another API call in between may overwrite the
// last error.
void RaiseLastMachineError() {
  RaiseError(win::GetLastError());
}

TMachineFileSource::TMachineFileSource(const std::string& fileName) {
  handle_ = win::CreateFileA(fileName, win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                             win::OPEN_EXISTING, 0, 0);
  if (handle_ == win::INVALID_HANDLE_VALUE) RaiseLastMachineError();
  win::DWORD high = 0;
  // A low half of 0xFFFFFFFF can be a valid size or a failure. Clearing the last error first lets
  // the test below tell them apart.
  win::SetLastError(win::NO_ERROR);
  const win::DWORD low = win::GetFileSize(handle_, &high);
  if (low == win::INVALID_FILE_SIZE && win::GetLastError() != win::NO_ERROR) {
    // The code is saved before CloseHandle can change it. The handle is closed here because a
    // constructor that throws never gets its destructor run.
    const win::DWORD code = win::GetLastError();
    win::CloseHandle(handle_);
    RaiseError(code);
  }
  // A high half of 1 and a low half of 5 give 4294967301.
  size_ = (static_cast<std::int64_t>(high) << 32) | low;
}

TMachineFileSource::~TMachineFileSource() {
  win::CloseHandle(handle_);
}

std::size_t TMachineFileSource::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  // SetFilePointer takes the offset in two halves: 0x100000005 becomes high 1 and low 5.
  win::LONG high = static_cast<win::LONG>(offset >> 32);
  win::SetLastError(win::NO_ERROR);
  const win::DWORD low = win::SetFilePointer(handle_, static_cast<win::LONG>(offset & 0xFFFFFFFF),
                                             &high, win::FILE_BEGIN);
  if (low == win::INVALID_SET_FILE_POINTER && win::GetLastError() != win::NO_ERROR)
    RaiseLastMachineError();
  // ReadFile counts in 32 bits, so one call reads at most 1 GiB and may return less than count.
  const win::DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<win::DWORD>(count);
  win::DWORD done = 0;
  if (!win::ReadFile(handle_, buffer, chunk, &done, nullptr)) RaiseLastMachineError();
  // At the end of the file ReadFile succeeds with zero bytes, so this returns 0 and does not
  // raise.
  return done;
}

void TMachineFileSource::RaiseEndOfData() {
  RaiseError(kErrorHandleEOF);
}

void TMachineFileSource::RaiseNegativeOffset() {
  RaiseError(kErrorNegativeSeek);
}
