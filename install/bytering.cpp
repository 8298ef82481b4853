#include "install/bytering.h"

TByteRing::TPlace TByteRing::Next(std::size_t size) const {
  // An empty ring starts again at the start, so that any block up to the capacity fits it.
  if (used_ == 0) return {0, size};
  if (writeAt_ + size <= capacity_) return {writeAt_, size};
  return {0, size + (capacity_ - writeAt_)};
}

void TByteRing::Take(const TPlace& place, std::size_t size) {
  used_ += place.Cost;
  writeAt_ = place.At + size;
}
