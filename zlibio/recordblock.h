// The record block reader: a guarded block holding a record's strings (each a 4-byte
// length and its bytes) followed by the record's fixed part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
