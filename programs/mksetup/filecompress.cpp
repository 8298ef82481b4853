// Compresses files into data streams on worker threads, handed on in list order.
#include "programs/mksetup/filecompress.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/exception.h"

namespace mksetup {

namespace {

constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;  // sizes and offsets are signed 32-bit
// Input in whole stored blocks of deflate (65535 bytes), and room for them with their block
// headers: level 0 then cuts its blocks where compressing the file at once does, so a
// stored stream is the same bytes however it is fed.
constexpr std::size_t kInPiece = 4 * 65535;
constexpr std::size_t kOutPiece = 512 * 1024;
// How far the workers may run ahead of the file being written, in files per thread; far
// enough that a large file at the head keeps no thread waiting.
constexpr unsigned kAheadPerThread = 64;

// A deflate stream, ended on every path.
class TDeflater {
 public:
  explicit TDeflater(int level) {
    // compress2's settings, so that a stream is the same bytes as compressing it whole.
    if (deflateInit(&z_, level) != Z_OK) throw Exception("zlib cannot start compressing");
  }
  ~TDeflater() { deflateEnd(&z_); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  z_stream* operator->() { return &z_; }
  z_stream* get() { return &z_; }

 private:
  z_stream z_{};
};

std::string DefaultSpillDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace

TCompressedFile CompressFile(const TFileSource& source, TBlockMode mode, std::size_t memoryLimit,
                             const std::string& spillDir) {
  TCompressedFile file{TSpool(memoryLimit, spillDir)};
  file.Stream.Append(FileDataStreamID, FileDataStreamIDSize);
  TSourceReader reader(source);
  TDeflater deflater(mode == TBlockMode::Stored ? 0 : 9);
  std::unique_ptr<char[]> in(new char[kInPiece]);
  std::unique_ptr<char[]> next(new char[kInPiece]);
  std::unique_ptr<char[]> out(new char[kOutPiece]);
  auto fill = [&reader](char* buffer) {
    std::size_t n = 0;
    while (std::size_t got = n < kInPiece ? reader.Read(buffer + n, kInPiece - n) : 0)
      n += got;
    return n;
  };
  std::uint64_t inTotal = 0;
  uLong adler = adler32(0L, Z_NULL, 0);
  std::size_t nextSize = fill(next.get());
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    int flush = Z_FINISH;
    if (deflater->avail_in == 0 && nextSize > 0) {
      // The piece after this one is read first, so that the last piece goes in with
      // Z_FINISH, as when the file is compressed at once.
      std::swap(in, next);
      const std::size_t n = nextSize;
      nextSize = fill(next.get());
      inTotal += n;
      if (inTotal > kMaxFileSize) throw Exception("a file to pack exceeds 2 GB");
      adler = adler32(adler, reinterpret_cast<const Bytef*>(in.get()), static_cast<uInt>(n));
      deflater->next_in = reinterpret_cast<Bytef*>(in.get());
      deflater->avail_in = static_cast<uInt>(n);
    }
    if (nextSize > 0) flush = Z_NO_FLUSH;
    deflater->next_out = reinterpret_cast<Bytef*>(out.get());
    deflater->avail_out = static_cast<uInt>(kOutPiece);
    result = deflate(deflater.get(), flush);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
      throw Exception("zlib cannot compress the data (code " + std::to_string(result) + ")");
    file.Stream.Append(out.get(), kOutPiece - deflater->avail_out);
  }
  const std::uint64_t compressed = file.Stream.Size() - FileDataStreamIDSize;
  if (compressed > kMaxFileSize) throw Exception("a file to pack exceeds 2 GB compressed");
  file.CompressedSize = static_cast<std::uint32_t>(compressed);
  file.UncompressedSize = static_cast<std::uint32_t>(inTotal);
  file.Adler = static_cast<std::uint32_t>(adler);
  return file;
}

unsigned DefaultCompressThreads() {
  if (const char* text = std::getenv("MKSETUP_THREADS")) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (*text && *end == '\0' && n >= 1) return static_cast<unsigned>(std::min(n, 256L));
  }
  // The cores this process may run on (taskset), not all the machine has.
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// The shared state of one CompressInOrder call: which file is next for a worker, what is
// done and not yet taken, and whether to stop.
class TOrderedWork {
 public:
  TOrderedWork(const std::vector<TFileSource>& files, TBlockMode mode, unsigned threads,
               std::string spillDir, const TCompressOptions& options)
      : files_(files),
        mode_(mode),
        ahead_(kAheadPerThread * threads),
        finishedBudget_(options.MemoryBudget / 2),
        memoryLimit_(
            std::clamp<std::size_t>(options.MemoryBudget / 2 / threads, 256 * 1024, 8u << 20)),
        spillDir_(std::move(spillDir)),
        onWorkersWaiting_(options.OnWorkersWaiting),
        results_(ahead_) {}

  ~TOrderedWork() { Stop(); }

  void Start(unsigned threads) {
    workerCount_ = threads;
    for (unsigned i = 0; i < threads; ++i)
      workers_.emplace_back([this] { Work(); });
  }

  // The next file's stream, in list order; raises that file's error.
  TCompressedFile Take(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<TResult>& slot = results_[index % ahead_];
    done_.wait(lock, [&] { return slot.has_value(); });
    TResult result = std::move(*slot);
    slot.reset();
    taken_ = index + 1;
    if (result.File) held_ -= result.File->Stream.MemorySize();
    lock.unlock();
    room_.notify_all();
    if (result.Error) std::rethrow_exception(result.Error);
    return std::move(*result.File);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    for (std::thread& worker : workers_)
      worker.join();
    workers_.clear();
  }

 private:
  struct TResult {
    std::optional<TCompressedFile> File;
    std::exception_ptr Error;
  };

  void Work() {
    for (;;) {
      std::size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The file at the head is always begun before any other, so waiting for memory
        // never keeps it from being done and taken.
        const auto mayGoOn = [&] {
          return stop_ || next_ >= files_.size() ||
                 (next_ < taken_ + ahead_ && held_ < finishedBudget_);
        };
        if (!mayGoOn()) {
          ++waiting_;
          NoteWaiting();
          room_.wait(lock, mayGoOn);
          --waiting_;
        }
        if (stop_ || next_ >= files_.size()) {
          ++ended_;
          NoteWaiting();
          return;
        }
        index = next_++;
      }
      TResult result;
      try {
        result.File.emplace(CompressFile(files_[index], mode_, memoryLimit_, spillDir_));
      } catch (...) {
        result.Error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (result.File) held_ += result.File->Stream.MemorySize();
        results_[index % ahead_].emplace(std::move(result));
      }
      done_.notify_all();
    }
  }

  // With the lock held: tells the observer when no worker is left compressing.
  void NoteWaiting() {
    if (onWorkersWaiting_ && waiting_ + ended_ == workerCount_) onWorkersWaiting_(held_);
  }

  const std::vector<TFileSource>& files_;
  const TBlockMode mode_;
  const std::size_t ahead_;
  const std::size_t finishedBudget_;  // memory of the finished streams not yet taken
  const std::size_t memoryLimit_;     // memory of one stream in the making
  const std::string spillDir_;
  const std::function<void(std::size_t)> onWorkersWaiting_;
  unsigned workerCount_ = 0;
  std::mutex mutex_;
  std::condition_variable room_;  // a worker may start the next file
  std::condition_variable done_;  // a file is done
  // Finished files by index modulo ahead_: the files in the making are never further apart.
  std::vector<std::optional<TResult>> results_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  std::size_t held_ = 0;  // memory of the finished streams not yet taken
  unsigned waiting_ = 0;  // workers waiting for room
  unsigned ended_ = 0;    // workers that found no file left
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

void CompressInOrder(const std::vector<TFileSource>& files, TBlockMode mode,
                     const TCompressOptions& options,
                     const std::function<void(std::size_t, TCompressedFile&)>& take) {
  const unsigned threads = options.Threads ? options.Threads : DefaultCompressThreads();
  const std::string spillDir = options.SpillDir.empty() ? DefaultSpillDir() : options.SpillDir;
  if (threads <= 1 || files.size() <= 1) {
    // One thread: the same streams, one after the other, and only one of them at a time.
    for (std::size_t i = 0; i < files.size(); ++i) {
      TCompressedFile file = CompressFile(files[i], mode, options.MemoryBudget / 2, spillDir);
      take(i, file);
    }
    return;
  }
  TOrderedWork work(files, mode, threads, spillDir, options);
  work.Start(static_cast<unsigned>(std::min<std::size_t>(threads, files.size())));
  for (std::size_t i = 0; i < files.size(); ++i) {
    TCompressedFile file = work.Take(i);
    take(i, file);
  }
}

}  // namespace mksetup
