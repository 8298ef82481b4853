// Reading record blocks: the guarded block's content split into strings and fixed part.
#include "zlibio/recordblock.h"

#include <algorithm>

#include "zlibio/guardedblock.h"
#include "zlibio/littleendian.h"
#include "zlibio/zlibexception.h"

TRecordBlockContent ReadRecordBlock(TByteSource& file, int stringCount, std::size_t fixedSize) {
  // The header is checked on its own first, so that a damaged ContentSize is never trusted;
  // the block is then read from its start as a guarded block of that size.
  const std::int64_t start = file.Position();
  const TGuardedBlockHeader header = ReadGuardedBlockHeader(file);
  file.Seek(start);
  const std::string scratch = ReadGuardedBlockContent(file, header.ContentSize);

  TRecordBlockContent record;
  record.Strings.reserve(static_cast<std::size_t>(std::max(stringCount, 0)));
  const auto* p = reinterpret_cast<const std::uint8_t*>(scratch.data());
  std::size_t left = scratch.size();
  for (int i = 0; i < stringCount; ++i) {
    if (left < 4) throw EZlibDataError();
    const std::uint32_t length = GetUInt32LE(p);
    p += 4;
    left -= 4;
    if (length > left) throw EZlibDataError();
    record.Strings.emplace_back(reinterpret_cast<const char*>(p), length);
    p += length;
    left -= length;
  }
  record.Fixed.assign(fixedSize, 0);
  std::copy(p, p + std::min(left, fixedSize), record.Fixed.begin());
  return record;
}
