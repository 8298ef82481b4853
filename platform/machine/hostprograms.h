// How a package's host programs run (WINSIM_HOST_PROGRAMS, else the profile's "hostPrograms"):
// in the sandbox (the default), not at all, or trusted, with the host user's full rights.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace win {

enum class HostPrograms { kSandbox, kOff, kTrusted };

// "sandbox", "off" or "trusted"; nothing for any other text.
std::optional<HostPrograms> ParseHostPrograms(const std::string& text);
const char* HostProgramsName(HostPrograms setting);

// The setting for a machine of this profile (machine.json): the environment variable
// overrides the profile. Throws std::runtime_error naming the variable when it holds none of
// the three words.
HostPrograms HostProgramsOf(const nlohmann::json& profile);

}  // namespace win
