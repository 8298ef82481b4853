// Input/output errors shared by the byte sources, and the memory byte source.
#include "zlibio/bytesource.h"

#include <cstring>

#include "common/exception.h"

void RaiseReadBeyondEnd() {
  throw EInOutError(ioErrorHandleEOF, "Read beyond end of file");
}

void RaiseNegativeSeek() {
  throw EInOutError(ioErrorNegativeSeek, "Seek to a position before the start of the file");
}

void TMemorySource::Read(void* buffer, std::size_t count) {
  if (count == 0) return;
  if (position_ > size_ || count > size_ - position_) RaiseReadBeyondEnd();
  std::memcpy(buffer, data_ + position_, count);
  position_ += count;
}

const std::uint8_t* TMemorySource::ReadInPlace(std::size_t count) {
  if (position_ > size_ || count > size_ - position_) return nullptr;
  const std::uint8_t* bytes = data_ + position_;
  position_ += count;
  return bytes;
}

void TMemorySource::Seek(std::int64_t position) {
  if (position < 0) RaiseNegativeSeek();
  // Like a file, the position may lie beyond the end; the next read then fails.
  position_ = static_cast<std::uint64_t>(position) > SIZE_MAX ? SIZE_MAX
                                                              : static_cast<std::size_t>(position);
}
