// A byte source over a file of the emulated machine, opened through the machine's file calls
// for reading with write access denied to others.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "zlibio/bytesource.h"

class TMachineFileSource : public TByteSource {
 public:
  // Opens the file (a Windows path, code page 936) for reading, sharing it for reading only.
  // Raises EInOutError with the system's text when it cannot be opened.
  explicit TMachineFileSource(const std::string& fileName);
  ~TMachineFileSource() override;
  TMachineFileSource(const TMachineFileSource&) = delete;
  TMachineFileSource& operator=(const TMachineFileSource&) = delete;

  void Read(void* buffer, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return size_; }

 private:
  win::HANDLE handle_;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
};

// Raises the input/output error of the last failed machine call, with the system's text.
[[noreturn]] void RaiseLastMachineError();
