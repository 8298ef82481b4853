// FillPlaceholders: the product's name, its title and the disk space in megabytes put into
// the wizard's texts in place of "[name]", "[name/ver]" and "[mb]".
#pragma once

#include <cstdint>
#include <string>

#include "setup/state.h"

// The disk space of totalSize bytes in megabytes with one decimal, the tenths rounded up
// ("0.0", "0.1" for 1 byte, "1.0" for 1048575 and 1048576 bytes, "1.1" for 1048577). The size
// is a count of bytes from 0 to 4294967295, so a total of 2 GiB or more is never negative.
std::string MegabyteText(std::uint32_t totalSize);

// Replaces, in this order, every "[name]" by ProductName, every "[name/ver]" by ProductTitle
// and every "[mb]" by the megabyte text of TotalSize; each pass works on the result of the
// one before and never searches what it inserted. The megabyte text is computed once.
std::string FillPlaceholders(const TSetupState& state, const std::string& text);
// The same with the global start-up state.
std::string FillPlaceholders(const std::string& text);
