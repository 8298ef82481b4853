// TWinFile over the machine's file calls.
#include "install/winfile.h"

#include "common/exception.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"

void RaiseSystemError(win::DWORD code) {
  std::string text = win::SystemErrorText(code);
  // A code without a system text still gives a message, such as "I/O error 1234".
  if (text.empty()) text = "I/O error " + std::to_string(code);
  throw EInOutError(code, text);
}

void RaiseLastSystemError() {
  // Call this directly after the failed call: another system call in between may replace the
  // thread's last error.
  RaiseSystemError(win::GetLastError());
}

void TWinFile::Open(const std::string& name, win::DWORD access, win::DWORD share,
                    win::DWORD disposition) {
  // Without this the old handle would be overwritten and stay open. If the new open then fails,
  // handle_ holds INVALID_HANDLE_VALUE, so IsOpen is false and the destructor has nothing to
  // close.
  Close();
  handle_ =
      win::CreateFileA(name, access, share, nullptr, disposition, win::FILE_ATTRIBUTE_NORMAL, 0);
  if (handle_ == win::INVALID_HANDLE_VALUE) RaiseLastSystemError();
}

void TWinFile::CreateNew(const std::string& name, win::DWORD access, win::DWORD share,
                         const win::FILETIME& creationTime) {
  Close();
  handle_ = win::CreateNewFileA(name, access, share, win::FILE_ATTRIBUTE_NORMAL, creationTime);
  if (handle_ == win::INVALID_HANDLE_VALUE) RaiseLastSystemError();
}

void TWinFile::Close() {
  if (handle_ == win::INVALID_HANDLE_VALUE) return;
  win::CloseHandle(handle_);
  // Makes a second Close harmless, as when the destructor runs after an explicit one.
  handle_ = win::INVALID_HANDLE_VALUE;
}

std::uint32_t TWinFile::Read(void* buffer, std::uint32_t count) {
  win::DWORD done = 0;
  // Fewer bytes than asked for are no error here; ReadSliceData takes a short count as the end of
  // a slice.
  if (!win::ReadFile(handle_, buffer, count, &done, nullptr)) RaiseLastSystemError();
  return done;
}

void TWinFile::ReadExact(void* buffer, std::uint32_t count) {
  // Read beyond the end of the file: the system's "reached the end of the file".
  if (Read(buffer, count) != count) RaiseSystemError(win::ERROR_HANDLE_EOF);
}

void TWinFile::Write(const void* buffer, std::uint32_t count) {
  win::DWORD done = 0;
  if (!win::WriteFile(handle_, buffer, count, &done, nullptr)) RaiseLastSystemError();
  // A write can succeed and still store fewer bytes than asked; that is reported as a full disk.
  if (done != count) RaiseSystemError(win::ERROR_DISK_FULL);
}

void TWinFile::Seek(std::int64_t position) {
  // The position is split into two 32-bit halves: 0x100000010 gives high = 1 and low = 0x10.
  win::LONG high = static_cast<win::LONG>(position >> 32);
  // 0xFFFFFFFF is both the failure result and a valid low half, so only the last error tells them
  // apart. It is cleared first, or a code left by an earlier call would turn a valid position into
  // a failure.
  win::SetLastError(win::ERROR_SUCCESS);
  const win::DWORD low = win::SetFilePointer(handle_, static_cast<win::LONG>(position & 0xFFFFFFFF),
                                             &high, win::FILE_BEGIN);
  if (low == 0xFFFFFFFFu && win::GetLastError() != win::ERROR_SUCCESS) RaiseLastSystemError();
}

std::int64_t TWinFile::Size() {
  win::DWORD high = 0;
  // Cleared for the same reason as in Seek: a file of 0xFFFFFFFF bytes returns the value that also
  // means failure.
  win::SetLastError(win::ERROR_SUCCESS);
  const win::DWORD low = win::GetFileSize(handle_, &high);
  if (low == win::INVALID_FILE_SIZE && win::GetLastError() != win::ERROR_SUCCESS)
    RaiseLastSystemError();
  // high = 1 and low = 5 give 4294967301. low is unsigned, so its top bit does not spread into the
  // upper half.
  return (static_cast<std::int64_t>(high) << 32) | low;
}
