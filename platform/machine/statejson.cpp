/*
 * Turns JSON text into values of a known type, or throws through RefuseState with the place of the
 * fault. The readers for named fields share one path: Field finds the value, a missing one gives
 * the fallback or a refusal, and a present one must have the right type.
 */
#include "platform/machine/statejson.h"

#include <limits>
#include <stdexcept>

namespace win {

namespace {

using nlohmann::json;

std::string Quoted(const char* name) {
  return std::string("\"") + name + "\"";
}

// The field, or null when it is missing; the object itself must be one.
const json* Field(const json& object, const char* name, const StatePlace& place) {
  if (!object.is_object()) RefuseState(place, "is not an object");
  const auto it = object.find(name);
  // The pointer leads into object, so it holds only while that lives unchanged. A field holding
  // null counts as present and gets no fallback.
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

void RefuseState(const StatePlace& place, const std::string& what) {
  throw std::runtime_error(place.file + ": " + place.where + what);
}

json ParseStateFile(const std::string& text, const std::string& file) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // parse_error derives from json::exception, so it has to be caught first. The handler below
    // takes what else the parser throws, such as for 1e999.
    RefuseState({file, ""}, "not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const json::exception&) {
    RefuseState({file, ""}, "not valid JSON (a number is too large)");
  }
}

int StateIntValue(const json& value, const std::string& what, const StatePlace& place) {
  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  // Unsigned values are tested apart, before any signed conversion: 18446744073709551615 read as
  // int64 would come out as -1 and seem to fit. 2147483648 is refused, and so is 2.0, being a
  // float.
  const bool fits = (value.is_number_unsigned() && value.get<std::uint64_t>() <= kMax) ||
                    (value.is_number_integer() && !value.is_number_unsigned() &&
                     value.get<std::int64_t>() >= kMin && value.get<std::int64_t>() <= kMax);
  if (!fits)
    RefuseState(place, what + " is not a whole number from " + std::to_string(kMin) + " to " +
                           std::to_string(kMax));
  return static_cast<int>(value.get<std::int64_t>());
}

int StateInt(const json& object, const char* name, const StatePlace& place,
             std::optional<int> fallback) {
  const json* value = Field(object, name, place);
  if (!value) {
    if (!fallback) RefuseState(place, Quoted(name) + " is missing");
    return *fallback;
  }
  return StateIntValue(*value, Quoted(name), place);
}

std::string StateText(const json& object, const char* name, const StatePlace& place,
                      std::optional<std::string> fallback) {
  const json* value = Field(object, name, place);
  if (!value) {
    if (!fallback) RefuseState(place, Quoted(name) + " is missing");
    return *fallback;
  }
  if (!value->is_string()) RefuseState(place, Quoted(name) + " is not a text");
  return value->get<std::string>();
}

bool StateBool(const json& object, const char* name, const StatePlace& place,
               std::optional<bool> fallback) {
  const json* value = Field(object, name, place);
  if (!value) {
    if (!fallback) RefuseState(place, Quoted(name) + " is missing");
    return *fallback;
  }
  if (!value->is_boolean()) RefuseState(place, Quoted(name) + " is not true or false");
  return value->get<bool>();
}

}  // namespace win
