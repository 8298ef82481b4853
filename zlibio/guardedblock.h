// The guarded block reader: a 16-byte header with two Adler-32 checksums, then the content
// deflated in a zlib stream or stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zlibio/bytesource.h"

constexpr std::size_t GuardedBlockHeaderSize = 16;
constexpr std::int32_t StoredBlockSize = -1;  // StoredSize of a block stored unpacked

struct TGuardedBlockHeader {
  std::uint32_t HeaderAdler = 0;  // Adler-32 of the following 12 header bytes
  std::int32_t StoredSize = 0;    // data bytes of the zlib stream, or StoredBlockSize
  std::int32_t ContentSize = 0;   // content bytes after decompression
  std::uint32_t ContentAdler = 0;
};

// Reads the 16-byte header at the current position and advances past it. Raises
// EZlibDataError when HeaderAdler does not match, EInOutError when the data ends first.
TGuardedBlockHeader ReadGuardedBlockHeader(TByteSource& file);

// The most content a deflated block of storedSize bytes can yield (deflate expands at
// most 1032:1); a larger ContentSize can only be damage.
std::int64_t MaxInflatedSize(std::int32_t storedSize);

// Reads the guarded block at the current position into destination, which holds exactly
// size bytes, and leaves the position after the block. Raises EZlibDataError when the
// header checksum, the content size (≠ size), the content checksum or the content length
// does not match or the deflate data is invalid; EZlibInternalError when the stream ends
// early (code -5) or zlib fails otherwise; EInOutError when the block runs past the end of
// the file. Nothing is read into destination before the header has passed its checks.
void ReadGuardedBlock(TByteSource& file, void* destination, std::int32_t size);

// As ReadGuardedBlockContent for the block whose header was just read with
// ReadGuardedBlockHeader (the position lies after it). Returns the content: stored content
// that the file holds in memory stays where it lies (ReadInPlace); any other goes to the
// start of buffer, which grows to hold it and is never shrunk, so that it serves the next
// block without allocating. Valid until the next call on the file or on buffer.
std::string_view ReadGuardedBlockContentAfter(TByteSource& file, const TGuardedBlockHeader& header,
                                              std::string& buffer);

// As ReadGuardedBlock for a block that must hold expectedSize bytes, returning the content.
// Memory grows with the data actually read, so a damaged size never causes a large
// allocation.
std::string ReadGuardedBlockContent(TByteSource& file, std::int32_t expectedSize);
