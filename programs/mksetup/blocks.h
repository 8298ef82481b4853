// Writes the framing of the setup data file: zlib streams, guarded blocks and record blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/recordcodec.h"
#include "setup/struct.h"

namespace mksetup {

// How a guarded block carries its content.
enum class TBlockMode { Deflated, Stored };

// Adler-32 (starting value 1) of the bytes.
std::uint32_t Adler32(const std::string& bytes);

// A complete zlib stream (RFC 1950) of the bytes; level 0 gives stored deflate blocks,
// 9 the best compression. Raises Exception when zlib fails.
std::string ZlibCompress(const std::string& bytes, int level);

// The 16-byte header of a guarded block with these fields and a correct header Adler-32
// (stored size -1: the content follows stored). Any values are accepted, so that damaged or
// inconsistent blocks can be built on purpose.
std::string GuardedBlockHeader(std::int32_t storedSize, std::int32_t contentSize,
                               std::uint32_t contentAdler);

// A guarded block: the 16-byte header (header Adler-32, stored size, content size, content
// Adler-32) and the content, deflated in a zlib stream or stored (stored size -1).
std::string GuardedBlock(const std::string& content, TBlockMode mode);

// A record block: a guarded block holding the record's strings and fixed part.
template <class T>
std::string RecordBlock(const T& record, TBlockMode mode) {
  return GuardedBlock(EncodeRecordContent(record), mode);
}

// Appends a little-endian integer.
void PutUInt32(std::string& out, std::uint32_t value);

}  // namespace mksetup
