// Test fixtures for the setup data readers: zlib streams, guarded blocks (also damaged
// ones) and record blocks built in memory, independently of the readers.
#pragma once

#include <cstdint>
#include <string>

#include "setup/struct.h"

namespace testsupport {

std::uint32_t Adler32Of(const std::string& bytes);

// A complete zlib stream (RFC 1950) of the bytes.
std::string ZlibStream(const std::string& bytes, int level = 6);

// A 16-byte guarded block header with a correct HeaderAdler over the given fields.
std::string GuardedBlockHeader(std::int32_t storedSize, std::int32_t contentSize,
                               std::uint32_t contentAdler);

std::string StoredBlock(const std::string& content);
std::string DeflatedBlock(const std::string& content, int level = 6);

template <class T>
std::string RecordBlock(const T& record, bool deflated = true) {
  const std::string content = EncodeRecordContent(record);
  return deflated ? DeflatedBlock(content) : StoredBlock(content);
}

// Realistic compressible bytes: text-like lines with repeating words and numbers.
std::string CompressibleBytes(std::size_t size, std::uint32_t seed = 1);

}  // namespace testsupport
