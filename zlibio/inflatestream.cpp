// The stream driver over zlib's inflate.
#include "zlibio/inflatestream.h"

#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

void* DefaultAlloc(std::size_t size, void*) {
  return std::malloc(size);
}
void DefaultFree(void* block, void*) {
  std::free(block);
}

const TZlibAllocator defaultAllocator{DefaultAlloc, DefaultFree, nullptr};
const TZlibAllocator* currentAllocator = &defaultAllocator;

// zlib's allocation callbacks: null on failure (including a size that overflows), never
// an exception, so that zlib reports Z_MEM_ERROR itself.
voidpf ZAlloc(voidpf opaque, uInt items, uInt size) {
  const auto* allocator = static_cast<const TZlibAllocator*>(opaque);
  if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
  return allocator->Alloc(static_cast<std::size_t>(items) * size, allocator->Context);
}

void ZFree(voidpf opaque, voidpf block) {
  const auto* allocator = static_cast<const TZlibAllocator*>(opaque);
  allocator->Free(block, allocator->Context);
}

// Turns a result of inflateInit or inflateEnd into the error it stands for.
void CheckSetupResult(int result) {
  if (result == Z_MEM_ERROR) throw EOutOfMemory();
  if (result != Z_OK) throw EZlibInternalError(result);
}

// Owns an initialised inflater and ends it when dropped. Thousands of small streams are
// inflated one after another: the inflater of the last one, reset, serves the next, instead
// of its state and window being allocated and freed for each. Only an inflater of the
// default allocator is kept, so that an installed allocator sees every stream's memory.
class TInflater {
 public:
  TInflater() : allocator_(currentAllocator) {
    if (allocator_ == &defaultAllocator && Spare()) {
      stream_ = std::move(Spare());
      // The last stream may have left input unread; this one starts with none.
      stream_->next_in = Z_NULL;
      stream_->avail_in = 0;
      CheckSetupResult(inflateReset(stream_.get()));
      return;
    }
    stream_ = std::make_unique<z_stream>();
    stream_->zalloc = ZAlloc;
    stream_->zfree = ZFree;
    stream_->opaque = const_cast<TZlibAllocator*>(allocator_);
    const int result = inflateInit(stream_.get());
    if (result != Z_OK) stream_.reset();
    CheckSetupResult(result);
  }
  ~TInflater() {
    if (!stream_) return;
    if (allocator_ == &defaultAllocator && !Spare())
      Spare() = std::move(stream_);
    else
      inflateEnd(stream_.get());
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  z_stream& Stream() { return *stream_; }

 private:
  static std::unique_ptr<z_stream>& Spare() {
    // An inflater kept at the end of a thread is ended with it.
    struct TSpare {
      std::unique_ptr<z_stream> Stream;
      ~TSpare() {
        if (Stream) inflateEnd(Stream.get());
      }
    };
    thread_local TSpare spare;
    return spare.Stream;
  }

  const TZlibAllocator* allocator_;
  std::unique_ptr<z_stream> stream_;  // at a fixed address: zlib's state points back to it
};

// A buffer of InflateBufferSize bytes. A run inflates thousands of small streams one after
// another: the buffers of the last stream serve the next, instead of two large blocks freed
// at the top of the heap, handed back to the system and asked for again each time.
class TStreamBuffer {
 public:
  TStreamBuffer() {
    if (!Spare().empty()) {
      buffer_ = std::move(Spare().back());
      Spare().pop_back();
      return;
    }
    buffer_.reset(new (std::nothrow) Bytef[InflateBufferSize]);
    if (!buffer_) throw EOutOfMemory();
  }
  ~TStreamBuffer() {
    if (Spare().size() < 4) Spare().push_back(std::move(buffer_));
  }
  TStreamBuffer(const TStreamBuffer&) = delete;
  TStreamBuffer& operator=(const TStreamBuffer&) = delete;
  Bytef* get() const { return buffer_.get(); }

 private:
  static std::vector<std::unique_ptr<Bytef[]>>& Spare() {
    thread_local std::vector<std::unique_ptr<Bytef[]>> spare;
    return spare;
  }
  std::unique_ptr<Bytef[]> buffer_;
};

}  // namespace

void SetZlibAllocator(const TZlibAllocator* allocator) {
  currentAllocator = allocator ? allocator : &defaultAllocator;
}

bool InflateStream(TInflateReadProc read, TInflateWriteProc write, void* context,
                   std::uint32_t& adler) {
  const TStreamBuffer input;
  const TStreamBuffer output;
  TInflater inflater;
  z_stream& z = inflater.Stream();

  bool inputEnded = false;
  int result;
  do {
    if (z.avail_in == 0) {
      z.next_in = input.get();
      if (!inputEnded) {
        const std::int32_t got = read(input.get(), InflateBufferSize, context);
        if (got < 0 || got > InflateBufferSize) throw EZlibInternalError(Z_STREAM_ERROR);
        if (got == 0) inputEnded = true;
        z.avail_in = static_cast<uInt>(got);
      }
    }
    z.next_out = output.get();
    z.avail_out = InflateBufferSize;

    result = inflate(&z, inputEnded ? Z_FINISH : Z_NO_FLUSH);
    if (result == Z_DATA_ERROR) throw EZlibDataError();
    if (result == Z_MEM_ERROR) throw EOutOfMemory();
    if (result != Z_OK && result != Z_STREAM_END) throw EZlibInternalError(result);

    const auto produced = static_cast<std::int32_t>(InflateBufferSize - z.avail_out);
    if (produced > 0 && write(output.get(), produced, context) < produced) return false;
  } while (result != Z_STREAM_END);

  // inflate keeps z.adler at the Adler-32 of all output so far, computed as it produces
  // each cycle's bytes (and checked against the stream's trailer), so no second pass over
  // the data is needed; every produced byte has been written at this point.
  adler = static_cast<std::uint32_t>(z.adler);
  return true;
}
