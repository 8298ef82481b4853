// Lays out file data streams: into data slice files of a maximum size, or into the one data
// area of a single-file setup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/mksetup/blocks.h"
#include "programs/mksetup/slicewriter.h"

namespace mksetup {

// One file's compressed block: the stream ID followed by the zlib stream of the contents.
struct TFileStream {
  std::string Bytes;                 // ID and zlib stream
  std::uint32_t CompressedSize = 0;  // bytes of the zlib stream (after the ID)
  std::uint32_t UncompressedSize = 0;
  std::uint32_t Adler = 1;  // Adler-32 of the contents
};

// Compresses the contents (Stored: deflate level 0, still a zlib stream the reader inflates).
TFileStream MakeFileStream(const std::string& contents, TBlockMode mode);

struct TSliceSet {
  std::vector<std::string> Slices;    // Slices[0] is SETUP.1, with its header
  std::vector<TFileDataItem> Places;  // one per stream, in order
};

// Packs the streams one after another into slice files of at most maxSliceSize bytes
// (0: no limit, one slice). A stream's ID always lies wholly in its first slice, and at least
// one byte of its zlib data follows it there; the zlib data runs on into the next slices at
// their byte 12. No streams give no slices. Raises Exception for a size below kMinSliceSize
// or a slice beyond 2 GB.
TSliceSet LayoutSlices(const std::vector<std::string>& streams, std::uint32_t maxSliceSize);

struct TDataArea {
  std::string Bytes;                  // the streams back to back, no header
  std::vector<TFileDataItem> Places;  // StartOffset within Bytes; slices 1 to 1
};

// The data area of a single-file setup.
TDataArea LayoutDataArea(const std::vector<std::string>& streams);

}  // namespace mksetup
