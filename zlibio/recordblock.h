// The record block reader: a guarded block holding a record's strings (each a 4-byte
// length and its bytes) followed by the record's fixed part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zlibio/bytesource.h"

struct TRecordBlockContent {
  std::vector<std::string> Strings;  // exact bytes, embedded NULs kept
  std::vector<std::uint8_t> Fixed;   // exactly the fixed part's size
};

// Reads the record block at the current position: stringCount strings, then up to
// fixedSize bytes of fixed part. Bytes beyond the fixed part are ignored. When the content
// ends before the fixed part does, the missing bytes read as zero: a shorter record written
// by an older writer then has its newer fields at their neutral value. A string length that
// runs past the content raises EZlibDataError; otherwise errors as ReadGuardedBlock.
TRecordBlockContent ReadRecordBlock(TByteSource& file, int stringCount, std::size_t fixedSize);

// A record block's parts as views into memory the view keeps and reuses for the next block,
// so that reading many records costs no allocations but the records' own.
class TRecordBlockView {
 public:
  std::vector<std::string_view> Strings;  // valid until the next read into this view or file
  const std::uint8_t* Fixed = nullptr;    // the fixed part's bytes, missing ones zero

 private:
  friend void ReadRecordBlock(TByteSource&, int, std::size_t, TRecordBlockView&);
  std::string content_;
  std::vector<std::uint8_t> fixed_;
};

// As ReadRecordBlock above, into a view.
void ReadRecordBlock(TByteSource& file, int stringCount, std::size_t fixedSize,
                     TRecordBlockView& view);
