// Test input data: realistic compressible bytes for the stream and block tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// Text-like lines with repeating words and numbers, the same bytes for the same seed.
std::string CompressibleBytes(std::size_t size, std::uint32_t seed = 1);

}  // namespace testsupport
