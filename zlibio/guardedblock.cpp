// Reading guarded blocks: header checks first, then the stored or deflated content into a
// sink that never takes more than the expected size.
#include "zlibio/guardedblock.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "common/exception.h"
#include "zlibio/inflatestream.h"
#include "zlibio/littleendian.h"
#include "zlibio/zlibexception.h"

namespace {

// Receives a block's content; Put takes at most the room left and answers what it took.
class TBlockSink {
 public:
  virtual ~TBlockSink() = default;
  virtual std::size_t Put(const std::uint8_t* data, std::size_t count) = 0;
  // Room for the next count bytes to be read into directly, or null; Added then counts them.
  virtual std::uint8_t* Room(std::size_t) { return nullptr; }
  void Added(std::size_t count) { count_ += count; }
  // Whether the sink can take the whole content as bytes that stay where the file holds them.
  virtual bool TakesInPlace() const { return false; }
  virtual void PutInPlace(const std::uint8_t*, std::size_t) {}
  std::size_t Count() const { return count_; }

 protected:
  std::size_t count_ = 0;
};

class TBufferSink : public TBlockSink {
 public:
  TBufferSink(void* buffer, std::size_t size)
      : buffer_(static_cast<std::uint8_t*>(buffer)), size_(size) {}
  std::size_t Put(const std::uint8_t* data, std::size_t count) override {
    const std::size_t n = std::min(count, size_ - count_);
    if (n != 0) std::memcpy(buffer_ + count_, data, n);
    count_ += n;
    return n;
  }
  std::uint8_t* Room(std::size_t count) override {
    return count <= size_ - count_ ? buffer_ + count_ : nullptr;
  }

 private:
  std::uint8_t* buffer_;
  std::size_t size_;
};

// Into a buffer that grows with the data and is kept for the next block: its bytes beyond
// Count() are left over from earlier blocks.
class TReusedBufferSink : public TBlockSink {
 public:
  TReusedBufferSink(std::string& buffer, std::size_t limit) : buffer_(buffer), limit_(limit) {}
  std::size_t Put(const std::uint8_t* data, std::size_t count) override {
    const std::size_t n = std::min(count, limit_ - count_);
    if (n != 0) std::memcpy(Grow(n), data, n);
    count_ += n;
    return n;
  }
  std::uint8_t* Room(std::size_t count) override {
    return count <= limit_ - count_ ? Grow(count) : nullptr;
  }
  bool TakesInPlace() const override { return count_ == 0; }
  void PutInPlace(const std::uint8_t* bytes, std::size_t count) override {
    inPlace_ = bytes;
    count_ = count;
  }
  // Where the content lies: in place in the file's memory, or at the start of the buffer.
  std::string_view Content() const {
    const char* start = inPlace_ ? reinterpret_cast<const char*>(inPlace_) : buffer_.data();
    return std::string_view(start, count_);
  }

 private:
  std::uint8_t* Grow(std::size_t count) {
    if (buffer_.size() < count_ + count) {
      try {
        buffer_.resize(std::min(limit_, std::max(count_ + count, 2 * buffer_.size())));
      } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
      }
    }
    return reinterpret_cast<std::uint8_t*>(&buffer_[0]) + count_;
  }

  std::string& buffer_;
  std::size_t limit_;
  const std::uint8_t* inPlace_ = nullptr;
};

class TStringSink : public TBlockSink {
 public:
  TStringSink(std::string& text, std::size_t limit) : text_(text), limit_(limit) {}
  std::size_t Put(const std::uint8_t* data, std::size_t count) override {
    const std::size_t n = std::min(count, limit_ - count_);
    try {
      text_.append(reinterpret_cast<const char*>(data), n);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
    count_ += n;
    return n;
  }

 private:
  std::string& text_;
  std::size_t limit_;
};

// The callbacks' context while a deflated block is inflated.
struct TInflateContext {
  TByteSource* File;
  std::int64_t StoredLeft;  // zlib stream bytes not yet handed to the inflater
  TBlockSink* Sink;
};

std::int32_t ReadStoredData(void* buffer, std::int32_t capacity, void* context) {
  auto* c = static_cast<TInflateContext*>(context);
  const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(capacity, c->StoredLeft));
  c->File->Read(buffer, static_cast<std::size_t>(n));
  c->StoredLeft -= n;
  return n;
}

std::int32_t WriteContent(const void* buffer, std::int32_t count, void* context) {
  auto* c = static_cast<TInflateContext*>(context);
  return static_cast<std::int32_t>(
      c->Sink->Put(static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(count)));
}

// Stored content the file holds in memory is checked where it lies, without a copy.
bool ReadStoredContentInPlace(TByteSource& file, const TGuardedBlockHeader& header,
                              TBlockSink& sink) {
  const auto size = static_cast<std::size_t>(header.ContentSize);
  if (!sink.TakesInPlace()) return false;
  const std::uint8_t* bytes = file.ReadInPlace(size);
  if (!bytes) return false;
  if (adler32(adler32(0L, Z_NULL, 0), bytes, static_cast<uInt>(size)) != header.ContentAdler)
    throw EZlibDataError();
  sink.PutInPlace(bytes, size);
  return true;
}

void ReadStoredContent(TByteSource& file, const TGuardedBlockHeader& header, TBlockSink& sink) {
  if (ReadStoredContentInPlace(file, header, sink)) return;
  std::uint8_t chunk[InflateBufferSize];
  uLong adler = adler32(0L, Z_NULL, 0);
  std::int64_t left = header.ContentSize;
  while (left > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof chunk));
    // Straight into the sink where it has room, else through the chunk.
    std::uint8_t* room = sink.Room(n);
    file.Read(room ? room : chunk, n);
    adler = adler32(adler, room ? room : chunk, static_cast<uInt>(n));
    if (room)
      sink.Added(n);
    else
      sink.Put(chunk, n);
    left -= static_cast<std::int64_t>(n);
  }
  if (static_cast<std::uint32_t>(adler) != header.ContentAdler) throw EZlibDataError();
}

void ReadDeflatedContent(TByteSource& file, const TGuardedBlockHeader& header, TBlockSink& sink) {
  const std::int64_t dataStart = file.Position();
  TInflateContext context{&file, header.StoredSize, &sink};
  std::uint32_t adler = 0;
  if (!InflateStream(ReadStoredData, WriteContent, &context, adler)) throw EZlibDataError();
  // A stream that ends short of ContentSize leaves content missing, even if its checksum
  // happened to match.
  if (adler != header.ContentAdler || sink.Count() != static_cast<std::size_t>(header.ContentSize))
    throw EZlibDataError();
  // The zlib stream may end before StoredSize does; the next block starts after StoredSize.
  file.Seek(dataStart + header.StoredSize);
}

// Checks everything the header alone tells, then reads the content into the sink. Nothing
// reaches the sink before the header has passed.
void ReadContentAfterHeader(TByteSource& file, const TGuardedBlockHeader& header,
                            std::int32_t expectedSize, TBlockSink& sink) {
  if (header.ContentSize != expectedSize || header.ContentSize < 0) throw EZlibDataError();
  if (header.StoredSize == StoredBlockSize) {
    if (header.ContentSize > file.Remaining()) RaiseReadBeyondEnd();
    ReadStoredContent(file, header, sink);
    return;
  }
  if (header.StoredSize < 0 || header.ContentSize > MaxInflatedSize(header.StoredSize))
    throw EZlibDataError();
  if (header.StoredSize > file.Remaining()) RaiseReadBeyondEnd();
  ReadDeflatedContent(file, header, sink);
}

void ReadBlockContent(TByteSource& file, std::int32_t expectedSize, TBlockSink& sink) {
  ReadContentAfterHeader(file, ReadGuardedBlockHeader(file), expectedSize, sink);
}

}  // namespace

TGuardedBlockHeader ReadGuardedBlockHeader(TByteSource& file) {
  std::uint8_t copy[GuardedBlockHeaderSize];
  const std::uint8_t* bytes = file.ReadInPlace(sizeof copy);
  if (!bytes) {
    file.Read(copy, sizeof copy);
    bytes = copy;
  }
  TGuardedBlockHeader header;
  header.HeaderAdler = GetUInt32LE(bytes);
  header.StoredSize = GetInt32LE(bytes + 4);
  header.ContentSize = GetInt32LE(bytes + 8);
  header.ContentAdler = GetUInt32LE(bytes + 12);
  if (adler32(adler32(0L, Z_NULL, 0), bytes + 4, 12) != header.HeaderAdler) throw EZlibDataError();
  return header;
}

std::int64_t MaxInflatedSize(std::int32_t storedSize) {
  return storedSize < 0 ? 0 : static_cast<std::int64_t>(storedSize) * 1032 + 1032;
}

void ReadGuardedBlock(TByteSource& file, void* destination, std::int32_t size) {
  TBufferSink sink(destination, size > 0 ? static_cast<std::size_t>(size) : 0);
  ReadBlockContent(file, size, sink);
}

std::string_view ReadGuardedBlockContentAfter(TByteSource& file, const TGuardedBlockHeader& header,
                                              std::string& buffer) {
  TReusedBufferSink sink(buffer,
                         header.ContentSize > 0 ? static_cast<std::size_t>(header.ContentSize) : 0);
  ReadContentAfterHeader(file, header, header.ContentSize, sink);
  return sink.Content();
}

std::string ReadGuardedBlockContent(TByteSource& file, std::int32_t expectedSize) {
  std::string content;
  TStringSink sink(content, expectedSize > 0 ? static_cast<std::size_t>(expectedSize) : 0);
  ReadBlockContent(file, expectedSize, sink);
  return content;
}
