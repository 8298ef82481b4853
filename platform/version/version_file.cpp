// GetFileVersionInfoSizeA and GetFileVersionInfoA over files of the emulated machine.
#include <utility>
#include <vector>

#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/version/version.h"

namespace win {

namespace {

// An open file of the machine, read at offsets; closed when the source goes.
class MachineFileSource final : public ByteSource {
 public:
  // A constructor cannot return the failure, so it leaves handle_ invalid and the reason in the
  // last error; IsOpen must be checked before reading.
  explicit MachineFileSource(const std::string& fileName)
      : handle_(CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, 0)) {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    DWORD high = 0;
    const DWORD low = GetFileSize(handle_, &high);
    // INVALID_FILE_SIZE is also the low half of a real size such as 0x1FFFFFFFF, so only the last
    // error tells a failure from a very large file.
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
      // The error is saved across CloseHandle, which may change it. The exchange keeps the
      // destructor from closing the handle a second time.
      const DWORD error = GetLastError();
      CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
      SetLastError(error);
      return;
    }
    size_ = (std::uint64_t{high} << 32) | low;
  }
  ~MachineFileSource() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  MachineFileSource(const MachineFileSource&) = delete;
  MachineFileSource& operator=(const MachineFileSource&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override {
    // Subtracting instead of adding offset and n avoids wraparound. With size_ 100 and offset 90,
    // n = 10 passes and n = 11 is refused.
    if (offset > size_ || n > size_ - offset) return false;
    LONG high = static_cast<LONG>(offset >> 32);
    // Every read seeks first, so calls do not depend on the position an earlier one left. As with
    // the size, the returned low half alone does not prove a failure.
    if (SetFilePointer(handle_, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS)
      return false;
    auto* dest = static_cast<char*>(out);
    while (n > 0) {
      DWORD got = 0;
      // A read may deliver fewer bytes than asked, so the loop goes on; zero bytes before n is
      // reached means the file ended early.
      if (!ReadFile(handle_, dest, static_cast<DWORD>(n), &got, nullptr) || got == 0) return false;
      dest += got;
      n -= got;
    }
    return true;
  }

 private:
  HANDLE handle_;
  std::uint64_t size_ = 0;
};

// The buffer of the file's version information; the error code when there is none.
DWORD ReadVersionInfo(const std::string& fileName, std::vector<std::uint8_t>& data) {
  SetLastError(ERROR_SUCCESS);
  MachineFileSource file(fileName);
  if (!file.IsOpen()) return GetLastError();
  return BuildVersionInfo(file, data);
}

}  // namespace

DWORD GetFileVersionInfoSizeA(const std::string& fileName, DWORD* handle) {
  if (handle) *handle = 0;
  std::vector<std::uint8_t> data;
  const DWORD error = ReadVersionInfo(fileName, data);
  // Set only after ReadVersionInfo has closed the file, so that closing cannot disturb the
  // reported code.
  SetLastError(error);
  return error == ERROR_SUCCESS ? static_cast<DWORD>(data.size()) : 0;
}

BOOL GetFileVersionInfoA(const std::string& fileName, DWORD, DWORD len, void* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::uint8_t> info;
  // The file is read afresh here; nothing is kept from the size query.
  const DWORD error = ReadVersionInfo(fileName, info);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return CopyVersionInfo(info, len, data);
}

}  // namespace win
