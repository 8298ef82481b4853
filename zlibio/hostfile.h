// A byte source over a file of the host file system, opened for reading, read through a
// 64 KiB buffer.
#pragma once

#include <string>

#include "zlibio/bufferedsource.h"

class THostFileSource : public TBufferedSource {
 public:
  // Opens the file for reading; raises EInOutError with the system's reason when it
  // cannot be opened.
  explicit THostFileSource(const std::string& path);
  ~THostFileSource() override;
  THostFileSource(const THostFileSource&) = delete;
  THostFileSource& operator=(const THostFileSource&) = delete;

  std::int64_t Size() const override { return size_; }

 protected:
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override;

 private:
  std::string path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
};
