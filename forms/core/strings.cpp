/*
 * Builds the text, search and copy operations of TStrings on its virtual item methods alone, so
 * they work for every kind of list, and implements TStringList over a vector of text and value
 * pairs. Indexed access goes through CheckListIndex, which throws before the vector is touched.
 */
#include "forms/core/strings.h"

#include <stdexcept>

namespace forms {

namespace {

// Folding goes to upper case, which decides where punctuation sorts: '_' (0x5F) comes after 'z',
// which counts as 0x5A.
unsigned char Fold(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

}  // namespace

int CheckListIndex(int index, int count) {
  if (index < 0 || index >= count)
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return index;
}

int CompareText(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned, so those from 0x80 up sort after ASCII instead of turning
    // negative.
    int d = Fold(static_cast<unsigned char>(a[i])) - Fold(static_cast<unsigned char>(b[i]));
    if (d) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int TStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareText(Get(i), text) == 0) return i;
  return -1;
}

std::string TStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i)
    out += Get(i) + "\r\n";
  return out;
}

void TStrings::SetText(const std::string& text) {
  Clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    Add(text.substr(start, i - start));
    // CR LF counts as one break, while a repeated break yields an empty item: "a\r\n\r\nb" gives
    // "a", "" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only a non-empty rest is added, so a closing line break makes no extra item and the output of
  // Text() splits back into the same count.
  if (start < text.size()) Add(text.substr(start));
}

void TStrings::Assign(const TStrings& other) {
  Clear();
  for (int i = 0; i < other.Count(); ++i)
    AddObject(other.Get(i), other.Object(i));
}

std::string TStringList::Get(int index) const {
  CheckListIndex(index, Count());
  return items_[index].first;
}

void TStringList::Put(int index, const std::string& text) {
  CheckListIndex(index, Count());
  items_[index].first = text;
}

std::intptr_t TStringList::Object(int index) const {
  CheckListIndex(index, Count());
  return items_[index].second;
}

void TStringList::SetObject(int index, std::intptr_t value) {
  CheckListIndex(index, Count());
  items_[index].second = value;
}

int TStringList::AddObject(const std::string& text, std::intptr_t value) {
  int at = Count();
  if (Sorted) {
    at = 0;
    // Passing equal texts as well puts a new duplicate behind the earlier ones.
    while (at < Count() && CompareText(items_[at].first, text) <= 0)
      ++at;
  }
  items_.insert(items_.begin() + at, {text, value});
  return at;
}

void TStringList::Insert(int index, const std::string& text) {
  if (index != Count()) CheckListIndex(index, Count());  // appending is allowed
  items_.insert(items_.begin() + index, {text, 0});
}

void TStringList::Delete(int index) {
  CheckListIndex(index, Count());
  items_.erase(items_.begin() + index);
}

}  // namespace forms
