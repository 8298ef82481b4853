// How a setup data record lists its fields once: each record is one list of (type, name,
// kind) rows from which its members, its string count, its fixed part size and a visitor
// over its fields are made; named flag and value sets are lists of (name, value) rows from
// which both the constants and their name tables are made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/base/wintypes.h"

// One named value of a flag set or an enumeration, as descriptions and dumps name it.
struct TNamedValue {
  const char* Name;
  std::uint32_t Value;
};

// A table of named values (a view of a constant array).
class TNameSet {
 public:
  template <std::size_t N>
  constexpr TNameSet(const TNamedValue (&names)[N]) : first_(names), count_(N) {}
  const TNamedValue* begin() const { return first_; }
  const TNamedValue* end() const { return first_ + count_; }
  std::size_t size() const { return count_; }

 private:
  const TNamedValue* first_;
  std::size_t count_;
};

// The kinds of field: what a value means beyond its C++ type, so that a description can
// name it and a dump can show it. Visitors overload on them.
struct TTextField {};           // a string of code page 936 bytes
struct TRegDataField {};        // a registry entry's data: its form follows the value type
struct TNumberField {};         // a plain integer
struct TMinVersionField {};     // lower bound of a version range (both platforms' halves)
struct TBeforeVersionField {};  // upper bound of a version range, 0 = none
struct TFileVersionField {};    // one half (MS or LS) of a file version
struct TFileTimeField {};       // a FILETIME
struct TColorField {};          // a colour value, maybe a system colour
struct TFlagsField {            // a set of flag bits with names
  TNameSet Names;
};
struct TEnumField {  // one of a set of named values
  TNameSet Names;
};
struct TComputedField {};  // a count, size or place that the writer computes from the package
struct TChecksumField {};  // an Adler-32 that the writer computes from the package

// The width of a field type in a record's fixed part; strings are not in the fixed part.
// Any other type is refused at compile time.
template <class T>
struct TFieldWidth;
template <>
struct TFieldWidth<std::string> {
  static constexpr std::size_t Fixed = 0;
  static constexpr bool IsString = true;
};
template <class T>
struct TFixedFieldWidth {
  static constexpr std::size_t Fixed = sizeof(T);
  static constexpr bool IsString = false;
};
template <>
struct TFieldWidth<std::uint8_t> : TFixedFieldWidth<std::uint8_t> {};
template <>
struct TFieldWidth<std::uint16_t> : TFixedFieldWidth<std::uint16_t> {};
template <>
struct TFieldWidth<std::uint32_t> : TFixedFieldWidth<std::uint32_t> {};
template <>
struct TFieldWidth<std::int32_t> : TFixedFieldWidth<std::int32_t> {};
template <>
struct TFieldWidth<win::FILETIME> {
  static constexpr std::size_t Fixed = 8;  // low 32 bits, then high 32 bits
  static constexpr bool IsString = false;
};

// SETUP_NAMED_VALUES(Type, Table, LIST): LIST(X) holds rows X(name, value). Declares each
// name as a constant of Type (an enumerator of underlying type Type) and Table as the array
// of their names and values, in the rows' order.
#define SETUP_NAMED_VALUE_CONSTANT(Name, Value) Name = Value,
#define SETUP_NAMED_VALUE_ROW(Name, Value) TNamedValue{#Name, Name},
#define SETUP_NAMED_VALUES(Type, Table, LIST)                 \
  enum Table##Value : Type{LIST(SETUP_NAMED_VALUE_CONSTANT)}; \
  inline constexpr TNamedValue Table[] = {LIST(SETUP_NAMED_VALUE_ROW)};

// SETUP_RECORD_FIELDS(LIST) inside a record: LIST(F) holds rows F(type, name, kind) in the
// record's order (its string fields first). Declares the members (zero or empty), the
// StringCount and the fixed part's FixedSize, and
//   template <class Record, class Visitor>
//   static void VisitFields(Record& record, Visitor&& visit);
// which calls visit(name, record.member, kind) for every row in order (Record may be const),
// and VisitFieldPairs(a, b, visit), which calls visit(name, a.member, b.member, kind).
#define SETUP_RECORD_MEMBER(Type, Name, Kind) Type Name{};
#define SETUP_RECORD_STRING_COUNT(Type, Name, Kind) +(TFieldWidth<Type>::IsString ? 1 : 0)
#define SETUP_RECORD_FIXED_WIDTH(Type, Name, Kind) +TFieldWidth<Type>::Fixed
#define SETUP_RECORD_VISIT(Type, Name, Kind) visit(#Name, record.Name, Kind);
#define SETUP_RECORD_VISIT_PAIR(Type, Name, Kind) visit(#Name, a.Name, b.Name, Kind);
#define SETUP_RECORD_FIELDS(LIST)                                            \
  LIST(SETUP_RECORD_MEMBER)                                                  \
  static constexpr int StringCount = 0 LIST(SETUP_RECORD_STRING_COUNT);      \
  static constexpr std::size_t FixedSize = 0 LIST(SETUP_RECORD_FIXED_WIDTH); \
  template <class Record, class Visitor>                                     \
  static void VisitFields(Record& record, Visitor&& visit) {                 \
    LIST(SETUP_RECORD_VISIT)                                                 \
  }                                                                          \
  template <class RecordA, class RecordB, class Visitor>                     \
  static void VisitFieldPairs(RecordA& a, RecordB& b, Visitor&& visit) {     \
    LIST(SETUP_RECORD_VISIT_PAIR)                                            \
  }

// Calls visit(name, field, kind) for every field of the record, in the record's order.
template <class Record, class Visitor>
void ForEachField(Record& record, Visitor&& visit) {
  std::remove_const_t<Record>::VisitFields(record, visit);
}

// Calls visit(name, fieldOfA, fieldOfB, kind) for every field of two records of one type.
template <class RecordA, class RecordB, class Visitor>
void ForEachFieldPair(RecordA& a, RecordB& b, Visitor&& visit) {
  static_assert(std::is_same_v<std::remove_const_t<RecordA>, std::remove_const_t<RecordB>>);
  std::remove_const_t<RecordA>::VisitFieldPairs(a, b, visit);
}
