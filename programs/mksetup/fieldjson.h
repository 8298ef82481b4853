// Reads a record's fields from a JSON object of a package description, by the record's field
// list: each key is a field's name and each value is read as the field's kind says.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "programs/mksetup/jsonvalues.h"
#include "setup/struct.h"

namespace mksetup {

// The version range entries and the header get when they name none: Windows 95 and
// Windows NT 3.51 or later.
constexpr std::uint32_t kDefaultMinVersion = 0x03330400;
// The background colour when the header names none: blue.
constexpr std::uint32_t kDefaultBackColor = 0x00FF0000;

// Whether a description gives a field of this kind; the computed ones are the writer's.
template <class Kind>
constexpr bool IsDescribed =
    !std::is_same_v<Kind, TComputedField> && !std::is_same_v<Kind, TChecksumField>;

// The record a description object without keys gives: every field zero or empty, but
// MinVersion kDefaultMinVersion and a colour kDefaultBackColor.
template <class T>
T DescribedDefaults() {
  T record{};
  ForEachField(record, [](const char*, auto& field, auto kind) {
    using Kind = decltype(kind);
    if constexpr (std::is_same_v<Kind, TMinVersionField>) field = kDefaultMinVersion;
    if constexpr (std::is_same_v<Kind, TColorField>) field = kDefaultBackColor;
  });
  return record;
}

// The keys of a record's described fields, in the record's order, then the extra keys.
template <class T>
std::vector<std::string> DescribedKeys(std::initializer_list<const char*> extra = {}) {
  std::vector<std::string> keys;
  T record{};
  ForEachField(record, [&keys](const char* name, auto&, auto kind) {
    if (IsDescribed<decltype(kind)>) keys.push_back(name);
  });
  keys.insert(keys.end(), extra.begin(), extra.end());
  return keys;
}

// One field's value, as its kind says.
void ReadField(const TNode& node, std::string& field, TTextField);
void ReadField(const TNode& node, std::uint32_t& field, TMinVersionField);
void ReadField(const TNode& node, std::uint32_t& field, TBeforeVersionField);
void ReadField(const TNode& node, std::int32_t& field, TFileVersionField);
void ReadField(const TNode& node, win::FILETIME& field, TFileTimeField);
void ReadField(const TNode& node, std::uint32_t& field, TColorField);
template <class I>
void ReadField(const TNode& node, I& field, TNumberField) {
  field = static_cast<I>(
      ReadInteger(node, std::numeric_limits<I>::min(), std::numeric_limits<I>::max()));
}
template <class I>
void ReadField(const TNode& node, I& field, const TFlagsField& kind) {
  field = static_cast<I>(ReadFlags(node, kind.Names, std::numeric_limits<I>::max()));
}
template <class I>
void ReadField(const TNode& node, I& field, const TEnumField& kind) {
  field = static_cast<I>(ReadEnum(node, kind.Names, std::numeric_limits<I>::max()));
}

// Reads every described field whose key the object has; the others keep their values. A
// registry entry's data is left to the caller, since its form follows the value type.
template <class T>
void ReadFields(const TNode& object, T& record) {
  ForEachField(record, [&object](const char* name, auto& field, auto kind) {
    using Kind = decltype(kind);
    if constexpr (IsDescribed<Kind> && !std::is_same_v<Kind, TRegDataField>)
      if (object.Has(name)) ReadField(object[name], field, kind);
  });
}

}  // namespace mksetup
