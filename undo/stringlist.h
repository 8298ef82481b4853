// TSimpleStringList: a small growable list of strings (grows by 8 slots at a time).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TSimpleStringList {
 public:
  // Stores a copy of s at the end, growing the capacity by 8 slots when it is full.
  void Add(const std::string& s);
  // Adds s unless an equal string (exact, case-sensitive) is stored already.
  void AddUnique(const std::string& s);
  // Resizes the slot array to n slots; new slots are empty, strings beyond n are dropped.
  void SetCapacity(std::size_t n);
  // Releases every string; count and capacity become 0.
  void Clear();

  std::size_t Count() const { return count_; }
  std::size_t Capacity() const { return slots_.size(); }
  const std::string& operator[](std::size_t index) const { return slots_.at(index); }

 private:
  std::vector<std::string> slots_;  // the slot array; its size is the capacity
  std::size_t count_ = 0;
};
