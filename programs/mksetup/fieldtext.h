// The text of a record's fields as the dump shows them, made from the record's field list:
// each value in the package description's own syntax (texts and time stamps within double
// quotes, texts in UTF-8; version ranges WIN,NT; colours #RRGGBB; flags and values by name).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/wintypes.h"
#include "programs/mksetup/fieldjson.h"
#include "setup/struct.h"

namespace mksetup {

// The names of the set bits joined by "|", bits without a name as one hex number; "-" for
// none.
std::string FlagNames(std::uint32_t value, const TNameSet& names);
// The first name of the value, or the value as a number.
std::string EnumName(std::uint32_t value, const TNameSet& names);

// A code page 936 text in UTF-8 within double quotes; NUL, CR and LF shown as \0, \r, \n.
std::string QuotedText(const std::string& ansi);
// WIN,NT as a description writes it (4.0,3.51; 0 for none); a version that this form
// cannot hold as a hex number.
std::string VersionRangeText(std::uint32_t range);
// "YYYY-MM-DD HH:MM:SS" within double quotes; a time between whole seconds as the number of
// 100-nanosecond ticks.
std::string FileTimeText(const win::FILETIME& time);
// #RRGGBB, or a system colour as a hex number.
std::string ColorText(std::uint32_t color);
std::string HexText(std::uint32_t value);
// The data as its value type reads it: a number, hex bytes or a text.
std::string RegDataText(const TRegItem& entry);

// One field's value as its kind says.
template <class Field, class Kind, class Record>
std::string FieldText(const Field& field, const Kind& kind, const Record& record) {
  if constexpr (std::is_same_v<Kind, TTextField>)
    return QuotedText(field);
  else if constexpr (std::is_same_v<Kind, TRegDataField>)
    return RegDataText(record);
  else if constexpr (std::is_same_v<Kind, TMinVersionField> ||
                     std::is_same_v<Kind, TBeforeVersionField>)
    return VersionRangeText(field);
  else if constexpr (std::is_same_v<Kind, TFileTimeField>)
    return FileTimeText(field);
  else if constexpr (std::is_same_v<Kind, TColorField>)
    return ColorText(field);
  else if constexpr (std::is_same_v<Kind, TFlagsField>)
    return FlagNames(field, kind.Names);
  else if constexpr (std::is_same_v<Kind, TEnumField>)
    return EnumName(field, kind.Names);
  else if constexpr (std::is_same_v<Kind, TFileVersionField> ||
                     std::is_same_v<Kind, TChecksumField>)
    return HexText(static_cast<std::uint32_t>(field));
  else
    return std::to_string(field);
}

struct TFieldText {
  std::string Name;
  std::string Text;
};

// The record's fields with their texts, in the record's order; with onlyNonDefault, only
// those that differ from what a description object without their key gives.
template <class Record>
std::vector<TFieldText> FieldTexts(const Record& record, bool onlyNonDefault) {
  const Record defaults = DescribedDefaults<Record>();
  std::vector<TFieldText> texts;
  ForEachFieldPair(record, defaults,
                   [&](const char* name, const auto& field, const auto& fallback, auto kind) {
                     if (!onlyNonDefault || !(field == fallback))
                       texts.push_back({name, FieldText(field, kind, record)});
                   });
  return texts;
}

}  // namespace mksetup
