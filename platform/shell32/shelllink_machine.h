// What the shell link object needs of the emulated machine: facts about a link's target
// and its drive, and writing the link file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel32/find.h"
#include "platform/shell32/shelllink_format.h"

namespace win {

// Fills the target facts, the volume facts and the path items of link from the machine
// (for link.targetPath). A target that does not exist still gets path items made from its
// name, as the shell does for a link to a file not yet there.
void ReadLinkTargetFacts(ShellLinkData& link);

// The find data of a link target (zeroed, with only the name's last component, when it does
// not exist) and its short path ("" when there is none).
void FindLinkTarget(const std::string& path, WIN32_FIND_DATAA& data);
std::string ShortLinkTarget(const std::string& path);

// Writes bytes as the file `path` (code page 936 machine path), replacing an existing file.
// Returns FALSE with the last error set when the file cannot be written, leaving no partial
// file behind.
BOOL WriteLinkFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace win
