// Reading record blocks: the guarded block's content split into strings and fixed part.
#include "zlibio/recordblock.h"

#include <algorithm>

#include "zlibio/guardedblock.h"
#include "zlibio/littleendian.h"
#include "zlibio/zlibexception.h"

void ReadRecordBlock(TByteSource& file, int stringCount, std::size_t fixedSize,
                     TRecordBlockView& view) {
  // The header is checked on its own first, so that a damaged ContentSize is never trusted.
  const TGuardedBlockHeader header = ReadGuardedBlockHeader(file);
  const std::string_view content = ReadGuardedBlockContentAfter(file, header, view.content_);
  std::size_t left = content.size();

  view.Strings.clear();
  const auto* p = reinterpret_cast<const std::uint8_t*>(content.data());
  for (int i = 0; i < stringCount; ++i) {
    if (left < 4) throw EZlibDataError();
    const std::uint32_t length = GetUInt32LE(p);
    p += 4;
    left -= 4;
    if (length > left) throw EZlibDataError();
    view.Strings.emplace_back(reinterpret_cast<const char*>(p), length);
    p += length;
    left -= length;
  }
  if (left >= fixedSize) {
    view.Fixed = p;
    return;
  }
  view.fixed_.assign(fixedSize, 0);
  std::copy(p, p + left, view.fixed_.begin());
  view.Fixed = view.fixed_.data();
}

TRecordBlockContent ReadRecordBlock(TByteSource& file, int stringCount, std::size_t fixedSize) {
  TRecordBlockView view;
  ReadRecordBlock(file, stringCount, fixedSize, view);
  TRecordBlockContent record;
  record.Strings.assign(view.Strings.begin(), view.Strings.end());
  record.Fixed.assign(view.Fixed, view.Fixed + fixedSize);
  return record;
}
