// The read buffer shared by the byte sources over files: reads of any size are served from
// blocks of 64 KiB, so that reading a setup data file record by record costs one system call
// per block instead of one per field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zlibio/bytesource.h"

class TBufferedSource : public TByteSource {
 public:
  static constexpr std::size_t BufferSize = 65536;

  // Reads as TByteSource::Read says: served from the buffer where it holds the bytes, else
  // the buffer is refilled at the position; a read of at least BufferSize bytes that the
  // buffer does not hold goes straight into the caller's buffer. A read past the end raises
  // RaiseEndOfData after the bytes that were there (the position then stands at the end).
  void Read(void* buffer, std::size_t count) override;
  // From the buffer, refilled at the position when it does not hold all count bytes; null
  // for more than BufferSize bytes, or when the data ends first.
  const std::uint8_t* ReadInPlace(std::size_t count) override;
  // Only moves the position (a negative one raises RaiseNegativeOffset); the buffer stays
  // valid and serves a later read that falls inside it.
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }

 protected:
  TBufferedSource() = default;

  // Reads up to count bytes at the offset into buffer and returns how many it read; 0 means
  // the offset lies at or beyond the end of the data. Raises EInOutError when the read fails.
  virtual std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) = 0;
  // The errors of a read past the end and of a seek before the start: by default those of
  // RaiseReadBeyondEnd and RaiseNegativeSeek.
  [[noreturn]] virtual void RaiseEndOfData();
  [[noreturn]] virtual void RaiseNegativeOffset();

 private:
  void Fill();
  // Whether the buffer holds the count bytes at the position.
  bool Holds(std::size_t count) const;

  std::vector<std::uint8_t> buffer_;  // allocated at the first fill
  std::int64_t bufferStart_ = 0;      // offset of buffer_[0] in the data
  std::size_t bufferLength_ = 0;      // bytes of buffer_ that hold data
  std::int64_t position_ = 0;
};
