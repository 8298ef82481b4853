// Lays out file data streams into data slice files as they come, one stream after the other,
// so that no slice needs to be held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/struct.h"

namespace mksetup {

// The 8 bytes that open a data slice file: "qdska32" followed by 0x1A.
extern const char kSliceId[8];

// Size of a data slice file's header: the ID and the file's size.
constexpr std::uint32_t kSliceHeaderSize = 12;
// The smallest slice that holds a header, a stream ID and one byte of zlib data.
constexpr std::uint32_t kMinSliceSize = kSliceHeaderSize + 4 + 1;

// Where the slice files go: memory for tests, files of the output folder for mksetup.
class TSliceTarget {
 public:
  virtual ~TSliceTarget() = default;
  // Slice number n (1 for SETUP.1) begins; the writes that follow are its bytes.
  virtual void BeginSlice(int n) = 0;
  virtual void Write(const char* bytes, std::size_t count) = 0;
  // The slice is complete: size is its length, to be put at its byte 8.
  virtual void EndSlice(std::uint32_t size) = 0;
};

// Streams one after another into slices of at most maxSliceSize bytes (0: no limit, one
// slice). A stream's ID always lies wholly in its first slice, and at least one byte of its
// zlib data follows it there; the zlib data runs on into the next slices at their byte 12.
class TSliceWriter {
 public:
  // Raises Exception for a size below kMinSliceSize.
  TSliceWriter(std::uint32_t maxSliceSize, TSliceTarget& target);

  // A stream of streamSize bytes (ID and zlib data) begins; returns where it begins.
  // Raises Exception when the stream holds no zlib data.
  TFileDataItem BeginStream(std::uint64_t streamSize);
  // The stream's next bytes. Raises Exception beyond the 2 GB a slice file can hold.
  void Write(const char* bytes, std::size_t count);
  // The slice the stream ended in.
  std::int32_t CurrentSlice() const { return slices_; }
  // Ends the last slice; no streams give no slices.
  void Finish();

 private:
  void NewSlice();

  std::uint64_t limit_;
  TSliceTarget& target_;
  std::int32_t slices_ = 0;
  std::uint64_t used_ = 0;  // bytes of the current slice
};

// A target that keeps the slices in memory: Slices[0] is SETUP.1, with its header.
class TMemorySlices : public TSliceTarget {
 public:
  void BeginSlice(int) override { Slices.emplace_back(); }
  void Write(const char* bytes, std::size_t count) override { Slices.back().append(bytes, count); }
  void EndSlice(std::uint32_t size) override;

  std::vector<std::string> Slices;
};

}  // namespace mksetup
