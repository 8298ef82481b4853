// Records with every field set, for seed files, benchmarks and tests: each field gets a
// value that its kind allows and that differs from the record's other fields and from the
// same field of records made with other numbers. Entries made so apply on every Windows from
// Windows 95 and Windows NT 3.51 on.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "setup/struct.h"

namespace mksetup {

template <class T>
T SampleRecord(std::uint32_t n) {
  T record{};
  std::uint32_t index = 0;  // the field's place in the record, from 1
  ForEachField(record, [n, &index](const char* name, auto& field, auto kind) {
    using Kind = decltype(kind);
    using Field = std::decay_t<decltype(field)>;
    const std::uint32_t unique = n * 64 + ++index;
    if constexpr (std::is_same_v<Field, std::string>) {
      field = std::string(name) + " " + std::to_string(n);
    } else if constexpr (std::is_same_v<Field, win::FILETIME>) {
      field = {0x89AB0000u + unique, 0x01D90000u + n};
    } else if constexpr (std::is_same_v<Kind, TMinVersionField>) {
      field = 0x03330400;  // Windows 95 and NT 3.51
    } else if constexpr (std::is_same_v<Kind, TBeforeVersionField>) {
      field = 0x0A000A00 + n % 0x100;  // an upper bound above every Windows of the profiles
    } else if constexpr (std::is_same_v<Kind, TFlagsField>) {
      const std::size_t count = kind.Names.size();
      field = static_cast<Field>(kind.Names.begin()[n % count].Value |
                                 kind.Names.begin()[(n + index) % count].Value);
    } else if constexpr (std::is_same_v<Kind, TEnumField>) {
      field = static_cast<Field>(kind.Names.begin()[(n + index) % kind.Names.size()].Value);
    } else if constexpr (std::is_signed_v<Field> && !std::is_same_v<Kind, TComputedField>) {
      field = -static_cast<Field>(unique % std::numeric_limits<Field>::max());
    } else {
      field = static_cast<Field>(unique);
    }
  });
  return record;
}

}  // namespace mksetup
