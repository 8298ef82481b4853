/*
 * Refuses a damaged machine by throwing from Fail at the first fault, be it in the parsed profile
 * or in a database file. The profile is held against constant tables of field names and kinds,
 * which CheckFields walks with IsKind. The top-level pass must come first: it proves that the
 * required fields exist and have their kinds, which the later at() and get() calls rely on. For a
 * database, SQLite does the judging and its answer is put into the same form of message.
 */
#include "platform/machine/machine_check.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "platform/host/filesystem.h"
#include "platform/machine/dbname.h"
#include "platform/machine/hostprograms.h"

namespace win {

namespace {

using nlohmann::json;

enum class Kind { kString, kUnsigned, kInteger, kBool, kObject, kArray, kUnsignedOrNull };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kString:
      return "a text";
    case Kind::kUnsigned:
      return "a whole number of 0 or more";
    case Kind::kInteger:
      return "a whole number";
    case Kind::kBool:
      return "true or false";
    case Kind::kObject:
      return "an object";
    case Kind::kArray:
      return "a list";
    case Kind::kUnsignedOrNull:
      return "a whole number of 0 or more, or null";
  }
  return "?";
}

// The parser stores a whole number without a minus sign as unsigned, and is_number_integer holds
// for signed and unsigned alike. So 60 and -60 both pass as kInteger, -60 fails kUnsigned, and
// 60.0 is a float that fails both.
bool IsKind(const json& j, Kind kind) {
  switch (kind) {
    case Kind::kString:
      return j.is_string();
    case Kind::kUnsigned:
      return j.is_number_unsigned();
    case Kind::kInteger:
      return j.is_number_integer();
    case Kind::kBool:
      return j.is_boolean();
    case Kind::kObject:
      return j.is_object();
    case Kind::kArray:
      return j.is_array();
    case Kind::kUnsignedOrNull:
      return j.is_null() || j.is_number_unsigned();
  }
  return false;
}

struct Field {
  const char* name;
  Kind kind;
  bool required;
};

// The fields of the profile, of a drive, of a share and of the version, each once.
const Field kProfileFields[] = {
    {"format", Kind::kUnsigned, true},
    {"platform", Kind::kString, true},
    {"version", Kind::kObject, true},
    {"drives", Kind::kArray, true},
    {"profile", Kind::kString, false},
    {"csd", Kind::kString, false},
    {"admin", Kind::kBool, false},
    {"user", Kind::kString, false},
    {"computer", Kind::kString, false},
    {"timezone", Kind::kObject, false},
    {"windows", Kind::kString, false},
    {"system", Kind::kString, false},
    {"progman", Kind::kBool, false},
    {"environment", Kind::kObject, false},
    {"shellfolders", Kind::kObject, false},
    {"shares", Kind::kArray, false},
    {"shutdownPrivilege", Kind::kBool, false},
    {"hostPrograms", Kind::kString, false},
};
const Field kVersionFields[] = {{"major", Kind::kUnsigned, true},
                                {"minor", Kind::kUnsigned, true},
                                {"build", Kind::kUnsigned, false}};
const Field kTimeZoneFields[] = {{"bias", Kind::kInteger, false}, {"name", Kind::kString, false}};
const Field kDriveFields[] = {
    {"letter", Kind::kString, true},        {"type", Kind::kString, false},
    {"host", Kind::kString, false},         {"label", Kind::kString, false},
    {"serial", Kind::kUnsigned, false},     {"filesystem", Kind::kString, false},
    {"free", Kind::kUnsignedOrNull, false}, {"unc", Kind::kString, false},
    {"writeprotected", Kind::kBool, false},
};
const Field kShareFields[] = {{"unc", Kind::kString, true}, {"host", Kind::kString, true}};

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw std::runtime_error(file + ": " + what + "; the machine is damaged (make a new one with " +
                           "winsim new, or mend the file)");
}

// N is deduced from the array, so a table can grow without a count to keep in step. Names the
// table does not list are passed over, not refused.
template <std::size_t N>
void CheckFields(const json& object, const Field (&fields)[N], const std::string& place,
                 const std::string& file) {
  if (!object.is_object()) Fail(file, place + " is not an object");
  for (const Field& f : fields) {
    const auto it = object.find(f.name);
    if (it == object.end()) {
      if (f.required) Fail(file, place + "\"" + f.name + "\" is missing");
      continue;
    }
    // An optional field may be left out, but once present it must fit: null is refused except for
    // kUnsignedOrNull, which "free" uses.
    if (!IsKind(*it, f.kind)) Fail(file, place + "\"" + f.name + "\" is not " + KindName(f.kind));
  }
}

// Lets unique_ptr close the connection on every way out, including a throw from Fail.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};

}  // namespace

void CheckMachineProfile(const json& profile, const std::string& file) {
  if (!profile.is_object()) Fail(file, "the profile is not a JSON object");
  CheckFields(profile, kProfileFields, "", file);
  // Read at full width so that a huge number cannot be narrowed into a match: 4294967297 cut to 32
  // bits would be 1.
  const unsigned long long format = profile.at("format").get<unsigned long long>();
  if (format != kMachineFormat)
    Fail(file, "format " + std::to_string(format) + " is not the format this build reads (" +
                   std::to_string(kMachineFormat) + ")");
  const std::string platform = profile.at("platform").get<std::string>();
  if (platform != "nt" && platform != "win9x")
    Fail(file, "\"platform\" is \"" + platform + "\", not \"nt\" or \"win9x\"");
  CheckFields(profile.at("version"), kVersionFields, "\"version\": ", file);
  if (profile.contains("hostPrograms") &&
      !ParseHostPrograms(profile.at("hostPrograms").get<std::string>()))
    Fail(file, "\"hostPrograms\" is \"" + profile.at("hostPrograms").get<std::string>() +
                   "\", not \"sandbox\", \"off\" or \"trusted\"");
  if (profile.contains("timezone"))
    CheckFields(profile.at("timezone"), kTimeZoneFields, "\"timezone\": ", file);
  // Variable names are free, so no table fits here; only the values are checked.
  if (profile.contains("environment"))
    for (const auto& [name, value] : profile.at("environment").items())
      if (!value.is_string()) Fail(file, "\"environment\": \"" + name + "\" is not a text");
  // Counted from 1 for the messages: the first element is "drive 1: ".
  std::size_t n = 0;
  for (const json& drive : profile.at("drives"))
    CheckFields(drive, kDriveFields, "drive " + std::to_string(++n) + ": ", file);
  n = 0;
  if (profile.contains("shares"))
    for (const json& share : profile.at("shares"))
      CheckFields(share, kShareFields, "share " + std::to_string(++n) + ": ", file);
}

void CheckMachineDatabase(const std::string& path, bool readOnly) {
  if (!host::Exists(path)) return;
  sqlite3* raw = nullptr;
  int flags = 0;
  const std::string name = DatabaseName(path, readOnly, flags, false);
  const int opened = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  // SQLite usually hands back a connection even when opening fails, and it must still be closed,
  // so it gets its owner before the result is looked at. It is null only when memory ran out.
  std::unique_ptr<sqlite3, CloseDatabase> db(raw);
  if (opened != SQLITE_OK)
    Fail(path, std::string("cannot be opened (") + (raw ? sqlite3_errmsg(raw) : "no memory") + ")");
  sqlite3_busy_timeout(raw, 5000);
  std::string result;
  char* error = nullptr;
  // Called once for each result row; a return other than 0 would abort the query. Rows "a" and "b"
  // are gathered as "a; b".
  auto collect = [](void* out, int columns, char** values, char**) {
    auto& text = *static_cast<std::string*>(out);
    if (columns > 0 && values[0]) text += (text.empty() ? "" : "; ") + std::string(values[0]);
    return 0;
  };
  // SQLite reads the file lazily, so one that is no database at all usually opens well and fails
  // only here.
  if (sqlite3_exec(raw, "PRAGMA quick_check", collect, &result, &error) != SQLITE_OK) {
    // The message is copied before sqlite3_free releases its buffer.
    const std::string message = error ? error : sqlite3_errmsg(raw);
    sqlite3_free(error);
    Fail(path, "not a readable database (" + message + ")");
  }
  // A sound database gives the single row "ok"; anything else, even no row, is refused.
  if (result != "ok") Fail(path, "the database is damaged (" + result + ")");
}

}  // namespace win
