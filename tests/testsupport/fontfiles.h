// Font files for tests: the smallest sfnt (TrueType or OpenType) font that names its family.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// value in its last `bytes` bytes, most significant first.
std::string BigEndian(std::uint32_t value, int bytes);

// An sfnt font with one table, 'name', holding the family name (Windows, English) in
// UTF-16BE; version is the first four bytes (00 01 00 00, "OTTO", "true"); base is where the
// font starts in its file (table offsets count from the file).
std::string SfntFont(const std::string& version, const std::string& face, std::uint32_t base = 0);

// A TrueType font (version 1.0) of that family.
std::string TrueTypeFont(const std::string& face);

}  // namespace testsupport
