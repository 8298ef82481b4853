// Lays out file data streams into data slice files as they come.
#include "programs/mksetup/slicewriter.h"

#include <algorithm>

#include "common/exception.h"

namespace mksetup {

const char kSliceId[8] = {'q', 'd', 's', 'k', 'a', '3', '2', '\x1A'};

namespace {

constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;  // offsets are signed 32-bit

}  // namespace

TSliceWriter::TSliceWriter(std::uint32_t maxSliceSize, TSliceTarget& target)
    : limit_(maxSliceSize == 0 ? kMaxFileSize : maxSliceSize), target_(target) {
  if (maxSliceSize != 0 && maxSliceSize < kMinSliceSize)
    throw Exception("the slice size must be at least " + std::to_string(kMinSliceSize) + " bytes");
}

void TSliceWriter::NewSlice() {
  if (slices_ > 0) target_.EndSlice(static_cast<std::uint32_t>(used_));
  ++slices_;
  target_.BeginSlice(slices_);
  // The header: the ID, then the slice's size, filled in when it ends.
  target_.Write(kSliceId, sizeof kSliceId);
  target_.Write("\0\0\0\0", 4);
  used_ = kSliceHeaderSize;
}

TFileDataItem TSliceWriter::BeginStream(std::uint64_t streamSize) {
  if (streamSize <= FileDataStreamIDSize) throw Exception("a file data stream holds no zlib data");
  if (slices_ == 0) NewSlice();
  // The ID and one byte of data must fit, else the stream starts on the next slice.
  if (used_ + FileDataStreamIDSize + 1 > limit_) {
    if (used_ == kSliceHeaderSize)
      throw Exception("the data exceeds the 2 GB a slice file can hold");
    NewSlice();
  }
  TFileDataItem place;
  place.FirstSlice = slices_;
  place.StartOffset = static_cast<std::int32_t>(used_);
  return place;
}

void TSliceWriter::Write(const char* bytes, std::size_t count) {
  while (count > 0) {
    if (used_ == limit_) NewSlice();
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(limit_ - used_, count));
    target_.Write(bytes, take);
    used_ += take;
    bytes += take;
    count -= take;
  }
}

void TSliceWriter::Finish() {
  if (slices_ > 0) target_.EndSlice(static_cast<std::uint32_t>(used_));
}

void TMemorySlices::EndSlice(std::uint32_t size) {
  std::string& slice = Slices.back();
  for (int i = 0; i < 4; ++i)
    slice[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

}  // namespace mksetup
