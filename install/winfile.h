// TWinFile: a file of the machine opened through the file calls, closed on every path; its
// failures raise the input/output error with the system's text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

class TWinFile {
 public:
  TWinFile() = default;
  ~TWinFile() { Close(); }
  TWinFile(const TWinFile&) = delete;
  TWinFile& operator=(const TWinFile&) = delete;

  // Opens (or creates) the file as CreateFileA does; raises EInOutError on failure. An open
  // file is closed first.
  void Open(const std::string& name, win::DWORD access, win::DWORD share, win::DWORD disposition);
  // Creates a new file (CREATE_NEW) whose creation time is creationTime from the start;
  // raises EInOutError on failure.
  void CreateNew(const std::string& name, win::DWORD access, win::DWORD share,
                 const win::FILETIME& creationTime);
  // Closes the file when open; the result is not examined.
  void Close();
  bool IsOpen() const { return handle_ != win::INVALID_HANDLE_VALUE; }
  win::HANDLE Handle() const { return handle_; }

  // Reads up to count bytes and returns how many were read (fewer only at the end of the file).
  std::uint32_t Read(void* buffer, std::uint32_t count);
  // Reads exactly count bytes; a file that ends first is an input/output error.
  void ReadExact(void* buffer, std::uint32_t count);
  // Writes all count bytes.
  void Write(const void* buffer, std::uint32_t count);
  void Seek(std::int64_t position);
  std::int64_t Size();

 private:
  win::HANDLE handle_ = win::INVALID_HANDLE_VALUE;
};

// Raises EInOutError for the system error code with the system's text for it.
[[noreturn]] void RaiseSystemError(win::DWORD code);
// The same for the calling thread's last error.
[[noreturn]] void RaiseLastSystemError();
