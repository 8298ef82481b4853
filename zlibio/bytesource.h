// Byte-wise, positioned read access to a file or a block of memory, as the setup data
// readers use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class TByteSource {
 public:
  virtual ~TByteSource() = default;

  // Reads exactly count bytes at the current position and advances past them. Raises
  // EInOutError when the data ends before count bytes (nothing is then guaranteed about
  // the buffer) or the read fails.
  virtual void Read(void* buffer, std::size_t count) = 0;

  // The next count bytes where the source holds them in memory already, advancing past
  // them; valid until the next call on the source. Null (position unchanged) when it does
  // not hold them: the caller then Reads them, which also reports a read past the end.
  virtual const std::uint8_t* ReadInPlace(std::size_t) { return nullptr; }

  // Moves the position to an absolute byte offset. A position beyond the end is allowed
  // (the next read fails); a negative one, or a failure, raises EInOutError.
  virtual void Seek(std::int64_t position) = 0;

  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;

  // Bytes between the position and the end (0 when the position lies beyond the end).
  std::int64_t Remaining() const {
    const std::int64_t left = Size() - Position();
    return left > 0 ? left : 0;
  }
};

// Win32 error numbers the readers report in EInOutError.
constexpr unsigned long ioErrorHandleEOF = 38;      // ERROR_HANDLE_EOF
constexpr unsigned long ioErrorNegativeSeek = 131;  // ERROR_NEGATIVE_SEEK

// Raises the input/output error of a read that runs past the end of the data.
[[noreturn]] void RaiseReadBeyondEnd();

// Raises the input/output error of a seek to a negative position.
[[noreturn]] void RaiseNegativeSeek();

// A byte source over bytes in memory (tests, fuzzing, data already loaded): either a view
// of memory the caller keeps alive, or its own copy of a string.
class TMemorySource : public TByteSource {
 public:
  TMemorySource(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  explicit TMemorySource(std::string bytes)
      : owned_(std::move(bytes)),
        data_(reinterpret_cast<const std::uint8_t*>(owned_.data())),
        size_(owned_.size()) {}
  TMemorySource(const TMemorySource&) = delete;
  TMemorySource& operator=(const TMemorySource&) = delete;

  void Read(void* buffer, std::size_t count) override;
  const std::uint8_t* ReadInPlace(std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }

 private:
  std::string owned_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};
