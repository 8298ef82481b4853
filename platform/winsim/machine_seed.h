// The contents a new machine starts with besides its folders: WIN.INI, the registry keys
// and values Windows keeps for its folders, version and file associations, and the stand-in
// files of the Windows programs those associations name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/winsim/machine_layout.h"

namespace win {

// WIN.INI as the version ships it: code page 936, CR LF line ends.
std::string WinIniText(const MachineLayout& layout);
// The Windows programs that open the associated documents (NOTEPAD.EXE, WRITE.EXE and, where
// the version has a Program Files folder, IEXPLORE.EXE): Windows path (UTF-8) and content, a
// small PE image that cannot run here, so that the shell only records what it opens.
std::vector<std::pair<std::string, std::string>> StandInPrograms(const MachineLayout& layout);
// Writes the registry of the current machine through the registry calls; throws
// std::runtime_error when a call fails.
void SeedRegistry(const MachineLayout& layout);

}  // namespace win
