// TStrings: the item list of list boxes, combo boxes and memos (text plus a data value per
// item), and TStringList, a free-standing one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& text) = 0;
  virtual std::intptr_t Object(int index) const = 0;
  virtual void SetObject(int index, std::intptr_t value) = 0;
  // Adds at the end, or at the sorted place of a sorted list; returns the index.
  virtual int AddObject(const std::string& text, std::intptr_t value) = 0;
  virtual void Insert(int index, const std::string& text) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  std::string operator[](int index) const { return Get(index); }
  int Add(const std::string& text) { return AddObject(text, 0); }
  // The first item equal to the text, letters compared without regard to case; -1 if none.
  int IndexOf(const std::string& text) const;
  // All items, each followed by CR LF; setting it splits at CR LF, CR or LF.
  std::string Text() const;
  void SetText(const std::string& text);
  void Assign(const TStrings& other);
};

class TStringList : public TStrings {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& text) override;
  std::intptr_t Object(int index) const override;
  void SetObject(int index, std::intptr_t value) override;
  int AddObject(const std::string& text, std::intptr_t value) override;
  void Insert(int index, const std::string& text) override;
  void Delete(int index) override;
  void Clear() override { items_.clear(); }
  bool Sorted = false;

 private:
  std::vector<std::pair<std::string, std::intptr_t>> items_;
};

// Returns index when 0 <= index < count, else raises "List index out of bounds (index)", as
// every list of strings does.
int CheckListIndex(int index, int count);

// Compares two code page 936 texts as the list controls sort them: ASCII letters without
// regard to case, every other byte by its value. Returns <0, 0 or >0.
int CompareText(const std::string& a, const std::string& b);

}  // namespace forms
