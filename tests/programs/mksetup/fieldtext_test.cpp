// What the dump shows of a record is what a description writes: every field of every record,
// shown by the dump and written back as a description, reads back to the same record. Both
// sides work from the records' field lists, so a new field is covered without a new test.
#include "programs/mksetup/fieldtext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "programs/mksetup/description.h"
#include "programs/mksetup/samplerecords.h"

namespace {

using mksetup::FieldText;
using mksetup::SampleRecord;
using nlohmann::json;

// The description object of a record, made from the dump's text of each described field.
template <class T>
json DescriptionOf(const T& record) {
  json object = json::object();
  // The visitor gets the field's name, its value and a kind object of which only the type matters;
  // that type selects the JSON form at compile time.
  ForEachField(record, [&](const char* name, const auto& field, auto kind) {
    using Kind = decltype(kind);
    if constexpr (mksetup::IsDescribed<Kind>) {
      const std::string text = FieldText(field, kind, record);
      if constexpr (std::is_same_v<Kind, TFlagsField>) {
        // The dump joins flag names with bars, while a description wants an array. A lone "-"
        // means no flags and leaves the array empty.
        json names = json::array();
        // For "nxOnlyNewKey|nxWriteValue" the first bar is at 12, so the next name starts at 13;
        // no further bar is found, the end (25) is used instead, and start becomes 26, which ends
        // the loop.
        for (std::size_t start = 0; text != "-" && start <= text.size();) {
          const std::size_t bar = std::min(text.find('|', start), text.size());
          names.push_back(text.substr(start, bar - start));
          start = bar + 1;
        }
        object[name] = names;
      } else if constexpr (std::is_same_v<Kind, TMinVersionField> ||
                           std::is_same_v<Kind, TBeforeVersionField> ||
                           std::is_same_v<Kind, TFileVersionField> ||
                           std::is_same_v<Kind, TColorField> || std::is_same_v<Kind, TEnumField>) {
        // The dump shows these without quotes, such as 0,4.0 or #000080, which is not valid JSON,
        // so the text is stored as a JSON string.
        object[name] = text;
      } else {
        object[name] = json::parse(text);  // texts in quotes, numbers, registry data
      }
    }
  });
  return object;
}

// Only the described fields: the computed ones are the writer's.
template <class T>
void ExpectSameDescribedFields(const T& expected, const T& actual) {
  // The check is a plain if, not if constexpr, so even fields that are skipped need a type that
  // can be compared and printed.
  ForEachFieldPair(expected, actual, [](const char* name, const auto& a, const auto& b, auto kind) {
    if (mksetup::IsDescribed<decltype(kind)>) {
      EXPECT_TRUE(a == b) << "field " << name << ": expected " << testing::PrintToString(a)
                          << ", got " << testing::PrintToString(b);
    }
  });
}

// A number's data must be exactly four bytes to be shown and read back as a number. These are
// 0x80000201, lowest byte first; the set top bit also tests values beyond the signed range.
TRegItem SampleRegItem(std::uint32_t n) {
  TRegItem entry = SampleRecord<TRegItem>(n);
  if (entry.ValueType == rdNumber) entry.ValueData = std::string("\x01\x02\x00\x80", 4);
  return entry;
}

TEST(FieldText, WhatTheDumpShowsReadsBackAsADescription) {
  // Each record is made from a different number, from 1 to 12.
  mksetup::TSetupContents data;
  data.Header = SampleRecord<TSetupDataHeader>(1);
  data.Dirs = {SampleRecord<TDirItem>(2)};
  data.Files = {SampleRecord<TFileItem>(3)};
  data.Icons = {SampleRecord<TIconItem>(4)};
  data.IniEntries = {SampleRecord<TIniItem>(5)};
  for (std::uint32_t n = 6; n < 11; ++n)  // every value type
    data.RegEntries.push_back(SampleRegItem(n));
  data.InstallDeletes = {SampleRecord<TDeleteItem>(11)};
  data.RunEntries = {SampleRecord<TRunItem>(12)};

  // A braced pair with a string first makes a JSON object, so this starts with the single key
  // "header".
  json description = {{"header", DescriptionOf(data.Header)}};
  auto list = [&](const char* key, const auto& records) {
    description[key] = json::array();
    for (const auto& record : records)
      description[key].push_back(DescriptionOf(record));
  };
  list("dirs", data.Dirs);
  list("files", data.Files);
  // A file entry needs exactly one of "source", "text" and "bytes". Contents are no field of the
  // record, so an empty one is added by hand; without it parsing would fail.
  description["files"][0]["bytes"] = "";
  list("icons", data.Icons);
  list("ini", data.IniEntries);
  list("registry", data.RegEntries);
  list("installDelete", data.InstallDeletes);
  list("run", data.RunEntries);
  SCOPED_TRACE(description.dump(1));

  // The base folder plays no part, as no entry names a file to read.
  const mksetup::TDescription read = mksetup::ParseDescription(description.dump(), ".", {});
  const mksetup::TSetupContents& got = read.Package.Data;
  ExpectSameDescribedFields(data.Header, got.Header);
  ExpectSameDescribedFields(data.Dirs.at(0), got.Dirs.at(0));
  ExpectSameDescribedFields(data.Files.at(0), got.Files.at(0));
  ExpectSameDescribedFields(data.Icons.at(0), got.Icons.at(0));
  ExpectSameDescribedFields(data.IniEntries.at(0), got.IniEntries.at(0));
  // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
  // size.
  ASSERT_EQ(got.RegEntries.size(), data.RegEntries.size());
  for (std::size_t i = 0; i < data.RegEntries.size(); ++i)
    ExpectSameDescribedFields(data.RegEntries[i], got.RegEntries[i]);
  ExpectSameDescribedFields(data.InstallDeletes.at(0), got.InstallDeletes.at(0));
  ExpectSameDescribedFields(data.RunEntries.at(0), got.RunEntries.at(0));
}

TEST(FieldText, ValuesInTheDescriptionsSyntax) {
  // In a version range the low half is shown first: 0x03330400 gives 4.0, then 3.51, and a minor
  // of 10 is shown as .1. Colours have red in the lowest byte, so 0x00800000 is blue, #000080.
  // Flag names come in the order of the name table, not of the expression, and bits without a name
  // follow in hexadecimal. Quoted text is turned from code page 936 into UTF-8, with control
  // characters escaped.
  const struct {
    std::string Got;
    const char* Expected;
  } cases[] = {
      {mksetup::VersionRangeText(0x03330400), "4.0,3.51"},
      {mksetup::VersionRangeText(0x04000000), "0,4.0"},
      {mksetup::VersionRangeText(0x030A0000), "0,3.1"},
      {mksetup::VersionRangeText(0), "0"},
      {mksetup::VersionRangeText(0x00000464), "0x00000464"},  // minor 100 has no "x.y" form
      {mksetup::ColorText(0x00800000), "#000080"},
      {mksetup::ColorText(0x80000001), "0x80000001"},  // a system colour
      {mksetup::FileTimeText(mksetup::MakeFileTime(2024, 5, 1, 12, 0, 0)),
       "\"2024-05-01 12:00:00\""},
      {mksetup::FileTimeText({1, 0}), "1"},
      {mksetup::FlagNames(nxWriteValue | nxOnlyNewKey | 0x40, IniFlagNames),
       "nxOnlyNewKey|nxWriteValue|0x00000040"},
      {mksetup::FlagNames(0, IniFlagNames), "-"},
      {mksetup::EnumName(0x80000002, RootKeyNames), "HKEY_LOCAL_MACHINE"},
      {mksetup::EnumName(7, RegValueTypeNames), "7"},
      {mksetup::QuotedText(std::string("a\0\r\n\xD0\xC7", 6)), "\"a\\0\\r\\n\xE6\x98\x9F\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Got, c.Expected);
}

}  // namespace
