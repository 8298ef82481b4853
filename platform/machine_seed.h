// The contents a new machine starts with besides its folders: WIN.INI and the registry keys
// and values Windows keeps for its folders and version.
#pragma once

#include <string>

#include "platform/machine_layout.h"

namespace win {

// WIN.INI as the version ships it: code page 936, CR LF line ends.
std::string WinIniText(const MachineLayout& layout);
// Writes the registry of the current machine through the registry calls; throws
// std::runtime_error when a call fails.
void SeedRegistry(const MachineLayout& layout);

}  // namespace win
