// Bytes in memory up to a limit, the rest in an unnamed temporary file.
#include "programs/mksetup/spool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "common/exception.h"

namespace mksetup {

namespace {

[[noreturn]] void SpillFailed(const std::string& dir) {
  throw Exception("cannot write a temporary file in \"" + dir + "\": " + std::strerror(errno));
}

// An unnamed file in dir: O_TMPFILE where the file system has it, else a named one unlinked
// at once.
int OpenUnnamedFile(const std::string& dir) {
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = dir + "/.mksetup-spool-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) SpillFailed(dir);
  unlink(name.c_str());
  return fd;
}

// Chunks of one size, mapped once and handed from stream to stream. Mapping, the first touch
// of each page and unmapping all take the process's address space lock, for which the
// compressing threads otherwise queue at every stream (and unmapping interrupts every core
// the process runs on). Idle chunks are never more than the most that were in use at once,
// and at most kMaxIdle.
class TChunkPool {
 public:
  // Room for every idle chunk from the start: returning one never allocates.
  explicit TChunkPool(std::size_t chunkSize) : chunkSize_(chunkSize) { idle_.reserve(kMaxIdle); }
  ~TChunkPool() {
    for (char* chunk : idle_)
      munmap(chunk, chunkSize_);
  }

  char* Get() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        char* chunk = idle_.back();
        idle_.pop_back();
        return chunk;
      }
    }
    void* chunk =
        mmap(nullptr, chunkSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (chunk == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(chunk);
  }

  void Put(char* chunk) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (idle_.size() < kMaxIdle) {
        idle_.push_back(chunk);
        return;
      }
    }
    munmap(chunk, chunkSize_);
  }

 private:
  static constexpr std::size_t kMaxIdle = 48;  // 12 MiB of 256 KiB chunks
  const std::size_t chunkSize_;
  std::mutex mutex_;
  std::vector<char*> idle_;
};

TChunkPool& Chunks(std::size_t chunkSize) {
  static TChunkPool pool(chunkSize);
  return pool;
}

}  // namespace

void TSpool::TReturnToPool::operator()(char* chunk) const {
  Chunks(kChunk).Put(chunk);
}

TSpool::TSpool(std::size_t memoryLimit, std::string spillDir)
    : memoryLimit_(memoryLimit), spillDir_(std::move(spillDir)) {}

TSpool::~TSpool() {
  if (fd_ >= 0) close(fd_);
}

TSpool::TSpool(TSpool&& other) noexcept
    : memoryLimit_(other.memoryLimit_),
      spillDir_(std::move(other.spillDir_)),
      chunks_(std::move(other.chunks_)),
      inMemory_(other.inMemory_),
      fd_(other.fd_),
      spilled_(other.spilled_) {
  other.inMemory_ = 0;
  other.fd_ = -1;
  other.spilled_ = 0;
}

void TSpool::Append(const char* bytes, std::size_t count) {
  if (fd_ < 0) {
    const std::size_t room = std::min(count, memoryLimit_ - inMemory_);
    Keep(bytes, room);
    bytes += room;
    count -= room;
    if (count == 0) return;
    fd_ = OpenUnnamedFile(spillDir_);
  }
  Spill(bytes, count);
}

void TSpool::Keep(const char* bytes, std::size_t count) {
  while (count > 0) {
    const std::size_t used = inMemory_ % kChunk;
    if (used == 0) {
      chunks_.reserve(chunks_.size() + 1);  // so that the chunk below is never lost
      chunks_.emplace_back(Chunks(kChunk).Get());
    }
    const std::size_t n = std::min(count, kChunk - used);
    std::memcpy(chunks_.back().get() + used, bytes, n);
    inMemory_ += n;
    bytes += n;
    count -= n;
  }
}

void TSpool::Spill(const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = write(fd_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) SpillFailed(spillDir_);
    bytes += n;
    count -= static_cast<std::size_t>(n);
    spilled_ += static_cast<std::uint64_t>(n);
  }
}

void TSpool::ForEachPiece(const std::function<void(const char*, std::size_t)>& take) const {
  for (std::size_t i = 0; i < chunks_.size(); ++i)
    take(chunks_[i].get(), std::min(kChunk, inMemory_ - i * kChunk));
  if (spilled_ == 0) return;
  std::vector<char> buffer(256 * 1024);
  std::uint64_t at = 0;
  while (at < spilled_) {
    ssize_t n = pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      throw Exception("cannot read back a temporary file in \"" + spillDir_ +
                      "\": " + std::strerror(errno));
    }
    take(buffer.data(), static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
}

}  // namespace mksetup
