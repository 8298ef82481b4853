// The buffered byte source: a window of the data at bufferStart_ serves small reads.
#include "zlibio/bufferedsource.h"

#include <algorithm>
#include <cstring>

// Serves reads at a moving position from a window of the data that is loaded through ReadAt. Read
// and ReadInPlace try the window first and call Fill when it falls short, except that Read takes
// large pieces past it. Seek moves only the position, so the next read has to check the window
// against it.
void TBufferedSource::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    if (position_ >= bufferStart_ &&
        position_ < bufferStart_ + static_cast<std::int64_t>(bufferLength_)) {
      const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
      const std::size_t n = std::min(count, bufferLength_ - offset);
      std::memcpy(out, buffer_.data() + offset, n);
      out += n;
      count -= n;
      position_ += static_cast<std::int64_t>(n);
    } else if (count >= BufferSize) {
      // Copying a large read through the buffer would gain nothing.
      const std::size_t got = ReadAt(position_, out, count);
      if (got == 0) RaiseEndOfData();
      out += got;
      count -= got;
      position_ += static_cast<std::int64_t>(got);
    } else {
      Fill();
      // A window still empty after a refill means that the position is at or beyond the end.
      if (bufferLength_ == 0) RaiseEndOfData();
    }
  }
}

const std::uint8_t* TBufferedSource::ReadInPlace(std::size_t count) {
  if (count > BufferSize) return nullptr;
  if (!Holds(count)) {
    // With a window over 0 to 65536, 10 bytes at 65530 straddle its end; refilling from 65530
    // makes them contiguous.
    Fill();
    if (!Holds(count)) return nullptr;
  }
  const std::uint8_t* bytes = buffer_.data() + (position_ - bufferStart_);
  // Moved only on success, so that after a null the caller can Read the same bytes.
  position_ += static_cast<std::int64_t>(count);
  return bytes;
}

bool TBufferedSource::Holds(std::size_t count) const {
  return position_ >= bufferStart_ && position_ + static_cast<std::int64_t>(count) <=
                                          bufferStart_ + static_cast<std::int64_t>(bufferLength_);
}

void TBufferedSource::Seek(std::int64_t position) {
  if (position < 0) RaiseNegativeOffset();
  position_ = position;
}

void TBufferedSource::RaiseEndOfData() {
  RaiseReadBeyondEnd();
}

void TBufferedSource::RaiseNegativeOffset() {
  RaiseNegativeSeek();
}

void TBufferedSource::Fill() {
  if (buffer_.empty()) buffer_.resize(BufferSize);
  // Emptied first, so that a failing read leaves no stale window behind.
  bufferLength_ = 0;
  bufferStart_ = position_;
  bufferLength_ = ReadAt(position_, buffer_.data(), BufferSize);
}
