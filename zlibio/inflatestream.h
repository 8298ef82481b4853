// The compressed stream driver: decompresses one zlib stream (RFC 1950) from a read
// callback into a write callback, 64 KiB at a time, with the Adler-32 of the output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zlibio/zlibexception.h"

// Places up to capacity bytes in buffer and answers how many; 0 means the input is
// exhausted. May raise; the exception leaves InflateStream with everything released.
using TInflateReadProc = std::int32_t (*)(void* buffer, std::int32_t capacity, void* context);

// Takes count bytes and answers how many it consumed. May raise, like the read callback.
using TInflateWriteProc = std::int32_t (*)(const void* buffer, std::int32_t count, void* context);

// Size of the input and of the output buffer: data moves in cycles of at most this much.
constexpr std::int32_t InflateBufferSize = 65536;

// Decompresses one zlib stream. Returns true and sets adler to the Adler-32 (starting
// value 1) of all bytes written when the stream ended normally. Returns false (adler
// untouched) as soon as the write callback consumes fewer bytes than it was given.
// Raises EZlibDataError for invalid deflate data or a wrong trailer, EOutOfMemory when
// memory runs out (buffers or inflater), EZlibInternalError with zlib's code for any other
// result (-5 when the input ends before the stream does, also when a read callback answers
// a count outside 0 ... capacity). Buffers and inflater are released on every path.
bool InflateStream(TInflateReadProc read, TInflateWriteProc write, void* context,
                   std::uint32_t& adler);

// Where the inflater's memory comes from. Alloc answers null when it has no memory;
// InflateStream then raises EOutOfMemory. Tests install an allocator that fails on demand.
struct TZlibAllocator {
  void* (*Alloc)(std::size_t size, void* context) = nullptr;
  void (*Free)(void* block, void* context) = nullptr;
  void* Context = nullptr;
};

// Installs the allocator the next InflateStream calls use; null restores the default
// (the program's heap). The caller keeps *allocator alive while it is installed.
void SetZlibAllocator(const TZlibAllocator* allocator);
