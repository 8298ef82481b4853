// The names of the flag bits, enumeration values and root keys, as the description and the
// dump write them.
#pragma once

#include <cstdint>
#include <string>

#include "programs/mksetup/jsonvalues.h"

namespace mksetup {

extern const TNameTable kHeaderOptions;
extern const TNameTable kDirFlags;
extern const TNameTable kCopyModes;
extern const TNameTable kFileFlags;
extern const TNameTable kFileFlags2;
extern const TNameTable kAttributes;
extern const TNameTable kIconFlags;
extern const TNameTable kIniFlags;
extern const TNameTable kRootKeys;
extern const TNameTable kValueTypes;
extern const TNameTable kRegFlags;
extern const TNameTable kDeleteKinds;
extern const TNameTable kRunFlags;

// The names of the set bits, blank-separated; bits without a name as one hex number.
std::string FlagNames(std::uint32_t value, const TNameTable& names);
// The name of the value, or the value as a number.
std::string EnumName(std::uint32_t value, const TNameTable& names);

}  // namespace mksetup
