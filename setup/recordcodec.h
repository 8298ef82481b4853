// The byte form of a record, made from its field list: the fixed part field by field at
// consecutive offsets (little-endian, no gaps), and a record block's content (each string as
// a 4-byte length and its bytes, in order, then the fixed part).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/wintypes.h"
#include "setup/recordfields.h"
#include "zlibio/littleendian.h"

namespace recordcodec {

// One fixed field at p; p advances by the field's width. Strings are not in the fixed part.
inline void Get(const std::uint8_t*& p, std::uint8_t& v) {
  v = *p++;
}
inline void Get(const std::uint8_t*& p, std::uint16_t& v) {
  v = GetUInt16LE(p);
  p += 2;
}
inline void Get(const std::uint8_t*& p, std::uint32_t& v) {
  v = GetUInt32LE(p);
  p += 4;
}
inline void Get(const std::uint8_t*& p, std::int32_t& v) {
  v = GetInt32LE(p);
  p += 4;
}
inline void Get(const std::uint8_t*& p, win::FILETIME& v) {
  Get(p, v.dwLowDateTime);
  Get(p, v.dwHighDateTime);
}
inline void Get(const std::uint8_t*&, std::string&) {}

inline void Put(std::uint8_t*& p, std::uint8_t v) {
  *p++ = v;
}
inline void Put(std::uint8_t*& p, std::uint16_t v) {
  PutUInt16LE(p, v);
  p += 2;
}
inline void Put(std::uint8_t*& p, std::uint32_t v) {
  PutUInt32LE(p, v);
  p += 4;
}
inline void Put(std::uint8_t*& p, std::int32_t v) {
  Put(p, static_cast<std::uint32_t>(v));
}
inline void Put(std::uint8_t*& p, const win::FILETIME& v) {
  Put(p, v.dwLowDateTime);
  Put(p, v.dwHighDateTime);
}
inline void Put(std::uint8_t*&, const std::string&) {}

}  // namespace recordcodec

// Decodes the record's fixed fields from exactly T::FixedSize bytes.
template <class T>
void DecodeFixedPart(T& record, const std::uint8_t* fixed) {
  ForEachField(record,
               [&fixed](const char*, auto& field, auto) { recordcodec::Get(fixed, field); });
}

// Encodes the record's fixed fields into exactly T::FixedSize bytes.
template <class T>
void EncodeFixedPart(const T& record, std::uint8_t* fixed) {
  ForEachField(record,
               [&fixed](const char*, const auto& field, auto) { recordcodec::Put(fixed, field); });
}

// Copies strings[i] into the record's i-th string field; there must be T::StringCount.
template <class T>
void AssignStringFields(T& record, const std::vector<std::string_view>& strings) {
  std::size_t i = 0;
  ForEachField(record, [&](const char*, auto& field, auto) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) field = strings[i++];
  });
}

// The content of a record block for this record: each string as a 4-byte length and its
// bytes, in order, then the fixed part. This is what a guarded block wraps.
template <class T>
std::string EncodeRecordContent(const T& record) {
  std::string content;
  ForEachField(record, [&content](const char*, const auto& field, auto) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) {
      std::uint8_t len[4];
      PutUInt32LE(len, static_cast<std::uint32_t>(field.size()));
      content.append(reinterpret_cast<const char*>(len), 4);
      content += field;
    }
  });
  std::uint8_t fixed[T::FixedSize > 0 ? T::FixedSize : 1] = {};
  EncodeFixedPart(record, fixed);
  content.append(reinterpret_cast<const char*>(fixed), T::FixedSize);
  return content;
}
