// TSimpleStringList: slots grow in steps of 8, as the log's replay lists expect.
#include "undo/stringlist.h"

#include <algorithm>

void TSimpleStringList::Add(const std::string& s) {
  if (count_ == slots_.size()) SetCapacity(slots_.size() + 8);
  slots_[count_++] = s;
}

void TSimpleStringList::AddUnique(const std::string& s) {
  if (std::find(slots_.begin(), slots_.begin() + count_, s) == slots_.begin() + count_) Add(s);
}

void TSimpleStringList::SetCapacity(std::size_t n) {
  slots_.resize(n);
  count_ = std::min(count_, n);
}

void TSimpleStringList::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  count_ = 0;
}
