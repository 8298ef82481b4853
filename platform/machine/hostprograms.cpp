/*
 * Turns the words of the host-program setting into enum values and back, and picks the setting for
 * one machine. Parsing compares with the naming function's results, so both directions share one
 * spelling.
 */
#include "platform/machine/hostprograms.h"

#include <stdexcept>

#include "platform/host/environment.h"

namespace win {

std::optional<HostPrograms> ParseHostPrograms(const std::string& text) {
  // A new enumerator must be listed here as well, or its word parses as nothing.
  for (const HostPrograms setting :
       {HostPrograms::kSandbox, HostPrograms::kOff, HostPrograms::kTrusted})
    if (text == HostProgramsName(setting)) return setting;
  return std::nullopt;
}

const char* HostProgramsName(HostPrograms setting) {
  switch (setting) {
    case HostPrograms::kOff:
      return "off";
    case HostPrograms::kTrusted:
      return "trusted";
    case HostPrograms::kSandbox:
      break;
  }
  return "sandbox";
}

HostPrograms HostProgramsOf(const nlohmann::json& profile) {
  const std::string chosen = host::Variable("WINSIM_HOST_PROGRAMS");
  if (!chosen.empty()) {
    if (const auto setting = ParseHostPrograms(chosen)) return *setting;
    // A wrong word stops here instead of falling back to the profile, which could choose different
    // rights than the user asked for.
    throw std::runtime_error("WINSIM_HOST_PROGRAMS is \"" + chosen +
                             "\", not sandbox, off or trusted");
  }
  // The machine check has made sure that the profile's value is one of them.
  const auto it = profile.find("hostPrograms");
  if (it != profile.end() && it->is_string())
    if (const auto setting = ParseHostPrograms(it->get<std::string>())) return *setting;
  return HostPrograms::kSandbox;
}

}  // namespace win
