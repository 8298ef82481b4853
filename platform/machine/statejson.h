// Reading the machine's JSON state files (state/progman.json, state/fonts.json): each field
// is checked as it is read, so a damaged file is refused with a message naming the file and
// the field instead of being half read (a number beyond int, a text that is a number).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace win {

// Where a value stands, for messages: the file and the place in it ("group 1, item 2: ").
struct StatePlace {
  std::string file;
  std::string where;
};

// Throws std::runtime_error "FILE: WHERE what".
[[noreturn]] void RefuseState(const StatePlace& place, const std::string& what);

// Parses the text of a state file; not valid JSON is refused naming the file.
nlohmann::json ParseStateFile(const std::string& text, const std::string& file);

// The named field of an object (an object is required: anything else is refused). A missing
// field gives the fallback, or is refused when there is none.
int StateInt(const nlohmann::json& object, const char* name, const StatePlace& place,
             std::optional<int> fallback = std::nullopt);
std::string StateText(const nlohmann::json& object, const char* name, const StatePlace& place,
                      std::optional<std::string> fallback = std::nullopt);  // UTF-8
bool StateBool(const nlohmann::json& object, const char* name, const StatePlace& place,
               std::optional<bool> fallback = std::nullopt);

// A whole number in the range of int; what names the value in a refusal ("\"position\" 1").
int StateIntValue(const nlohmann::json& value, const std::string& what, const StatePlace& place);

}  // namespace win
