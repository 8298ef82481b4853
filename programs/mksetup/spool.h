// Bytes collected in memory up to a limit and beyond it in an unnamed temporary file, so that
// a compressed file waiting for its turn holds at most the limit in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mksetup {

class TSpool {
 public:
  // spillDir: where the temporary file is made (it has no name and vanishes when closed).
  TSpool(std::size_t memoryLimit, std::string spillDir);
  ~TSpool();
  TSpool(TSpool&& other) noexcept;
  TSpool& operator=(TSpool&&) = delete;
  TSpool(const TSpool&) = delete;
  TSpool& operator=(const TSpool&) = delete;

  // Raises Exception when the temporary file cannot be written.
  void Append(const char* bytes, std::size_t count);
  std::uint64_t Size() const { return inMemory_ + spilled_; }
  // The bytes of it held in memory.
  std::size_t MemorySize() const { return inMemory_; }

  // Hands all the bytes to take, in order, in pieces.
  void ForEachPiece(const std::function<void(const char*, std::size_t)>& take) const;

 private:
  void Spill(const char* bytes, std::size_t count);
  void Keep(const char* bytes, std::size_t count);

  // Memory in chunks of a fixed size, mapped from the system: no growing buffer copied and
  // held twice, and nothing left in the allocator of a worker thread after the stream is
  // written. A chunk no longer used goes back to a pool that all spools share, so that the
  // next stream reuses it instead of mapping, touching and unmapping new memory.
  static constexpr std::size_t kChunk = 256 * 1024;
  struct TReturnToPool {
    void operator()(char* chunk) const;
  };

  std::size_t memoryLimit_;
  std::string spillDir_;
  std::vector<std::unique_ptr<char, TReturnToPool>> chunks_;
  std::size_t inMemory_ = 0;
  int fd_ = -1;
  std::uint64_t spilled_ = 0;
};

}  // namespace mksetup
