// Reads the values of a JSON package description: texts in code page 936, numbers, flag
// sets and enumerations by name, version ranges, time stamps, colours and byte lists. Every
// error names the place as a JSON pointer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/exception.h"
#include "platform/base/wintypes.h"
#include "setup/recordfields.h"

namespace mksetup {

// An error in a description; the message starts with the JSON pointer of the place.
class EDescriptionError : public Exception {
 public:
  EDescriptionError(const std::string& pointer, const std::string& detail)
      : EDescriptionError("", pointer, detail) {}
  // The same error, its message beginning with the description file's name.
  EDescriptionError(const std::string& file, const std::string& pointer, const std::string& detail)
      : Exception((file.empty() ? std::string() : file + ": ") +
                  (pointer.empty() ? std::string("/") : pointer) + ": " + detail),
        Pointer(pointer),
        Detail(detail) {}
  std::string Pointer;
  std::string Detail;
};

// A value of the description together with its JSON pointer.
class TNode {
 public:
  TNode(const nlohmann::json& value, std::string pointer)
      : value_(&value), pointer_(std::move(pointer)) {}

  const nlohmann::json& Value() const { return *value_; }
  const std::string& Pointer() const { return pointer_; }
  [[noreturn]] void Fail(const std::string& message) const;

  // Fails unless the value is an object whose keys are all among `known`.
  void ExpectObject(std::initializer_list<const char*> known) const;
  void ExpectObject(const std::vector<std::string>& known) const;
  // Fails unless the value is an array; returns its elements.
  std::vector<TNode> Elements() const;
  bool Has(const char* key) const;
  TNode operator[](const char* key) const;  // the key must exist

 private:
  const nlohmann::json* value_;
  std::string pointer_;
};

// A UTF-8 string converted to code page 936; fails when a character has no code page 936
// form.
std::string ReadText(const TNode& node);
std::string Utf8ToCodePage(const std::string& utf8, const TNode& place);
// An integer in [min, max]; also a string "0x..." in hexadecimal.
std::int64_t ReadInteger(const TNode& node, std::int64_t min, std::int64_t max);
bool ReadBool(const TNode& node);
// A number, one name of the table, or an array of names and numbers ORed together.
std::uint32_t ReadFlags(const TNode& node, const TNameSet& names, std::uint32_t max);
// One name of the table, or a number.
std::uint32_t ReadEnum(const TNode& node, const TNameSet& names, std::uint32_t max);
// A version field: a number, or "W,N" with W the Windows 95-family version and N the
// Windows NT version, each "major.minor" ("4.0", "3.51", "3.1"); "0" leaves a half 0.
std::uint32_t ReadVersionRange(const TNode& node);
// A file version "a.b.c.d" as (VersionMS, VersionLS).
std::pair<std::int32_t, std::int32_t> ReadFileVersion(const TNode& node);
// "YYYY-MM-DD HH:MM:SS" (local time, as the file entry keeps it) or the 64-bit FILETIME as a
// number.
win::FILETIME ReadFileTime(const TNode& node);
// A FILETIME holding the given calendar time.
win::FILETIME MakeFileTime(int year, int month, int day, int hour, int minute, int second);
// A colour: a number, or "#RRGGBB".
std::uint32_t ReadColor(const TNode& node);
// Raw bytes: an array of numbers 0 to 255, or a string of hex digit pairs (blanks allowed).
std::string ReadBytes(const TNode& node);

}  // namespace mksetup
