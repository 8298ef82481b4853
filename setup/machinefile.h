// A byte source over a file of the emulated machine, opened through the machine's file calls
// for reading with write access denied to others, read through a 64 KiB buffer.
#pragma once

#include <string>

#include "platform/base/wintypes.h"
#include "zlibio/bufferedsource.h"

class TMachineFileSource : public TBufferedSource {
 public:
  // Opens the file (a Windows path, code page 936) for reading, sharing it for reading only.
  // Raises EInOutError with the system's text when it cannot be opened.
  explicit TMachineFileSource(const std::string& fileName);
  ~TMachineFileSource() override;
  TMachineFileSource(const TMachineFileSource&) = delete;
  TMachineFileSource& operator=(const TMachineFileSource&) = delete;

  std::int64_t Size() const override { return size_; }

 protected:
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override;
  // Both with the Win32 error number and the system's text for it.
  [[noreturn]] void RaiseEndOfData() override;
  [[noreturn]] void RaiseNegativeOffset() override;

 private:
  win::HANDLE handle_;
  std::int64_t size_ = 0;
};

// Raises the input/output error of the last failed machine call, with the system's text.
[[noreturn]] void RaiseLastMachineError();
