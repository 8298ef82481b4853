// A ring of bytes whose blocks are written and freed first in, first out: each block lies
// whole, at the writer's place or, when it does not fit before the end, at the start; the
// bytes skipped at the end are part of that block's cost, freed with it.
#pragma once

#include <cstddef>
#include <memory>

class TByteRing {
 public:
  // Raises std::bad_alloc when there is no memory; the bytes are not cleared, so only those
  // the writer reaches are touched.
  explicit TByteRing(std::size_t capacity) : capacity_(capacity), bytes_(new char[capacity]) {}

  struct TPlace {
    std::size_t At;    // where the block starts
    std::size_t Cost;  // the bytes it holds until freed
  };
  // Where the next block of size bytes (at most the capacity) goes, as the ring is now.
  TPlace Next(std::size_t size) const;
  // Whether that place is free now.
  bool Fits(const TPlace& place) const { return used_ + place.Cost <= capacity_; }
  // Takes the place for a block of size bytes: the writer's place moves past it.
  void Take(const TPlace& place, std::size_t size);
  // Frees the oldest block, which cost that much.
  void Free(std::size_t cost) { used_ -= cost; }

  std::size_t Capacity() const { return capacity_; }
  std::size_t Used() const { return used_; }
  char* At(std::size_t at) const { return bytes_.get() + at; }

 private:
  const std::size_t capacity_;
  const std::unique_ptr<char[]> bytes_;
  std::size_t writeAt_ = 0;
  std::size_t used_ = 0;
};
