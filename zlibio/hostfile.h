// A byte source over a file of the host file system, opened for reading.
#pragma once

#include <string>

#include "zlibio/bytesource.h"

class THostFileSource : public TByteSource {
 public:
  // Opens the file for reading; raises EInOutError with the system's reason when it
  // cannot be opened.
  explicit THostFileSource(const std::string& path);
  ~THostFileSource() override;
  THostFileSource(const THostFileSource&) = delete;
  THostFileSource& operator=(const THostFileSource&) = delete;

  void Read(void* buffer, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return size_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
};
