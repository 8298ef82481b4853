// Bytes collected in memory up to a limit and beyond it in an unnamed temporary file, so that
// a compressed file waiting for its turn holds at most the limit in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
  std::uint64_t Size() const { return memory_.size() + spilled_; }
  // The bytes of it held in memory.
  std::size_t MemorySize() const { return memory_.size(); }

  // Hands all the bytes to take, in order, in pieces.
  void ForEachPiece(const std::function<void(const char*, std::size_t)>& take) const;

 private:
  void Spill(const char* bytes, std::size_t count);

  std::size_t memoryLimit_;
  std::string spillDir_;
  std::string memory_;
  int fd_ = -1;
  std::uint64_t spilled_ = 0;
};

}  // namespace mksetup
