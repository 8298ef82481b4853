// Reading typed setup data records from record blocks and file data blocks.
#pragma once

#include <memory>
#include <string>

#include "setup/recordcodec.h"
#include "setup/struct.h"
#include "zlibio/bytesource.h"
#include "zlibio/guardedblock.h"
#include "zlibio/recordblock.h"

// The view that the record readers of this thread read blocks into, one after another.
TRecordBlockView& SharedRecordBlockView();

// Reads the record block at the current position as a record of type T (its string count
// and fixed part size). Fixed-part bytes missing from a short block read as zero. Raises as
// ReadRecordBlock of zlibio does.
template <class T>
std::unique_ptr<T> ReadRecordBlock(TByteSource& file) {
  TRecordBlockView& block = SharedRecordBlockView();
  ReadRecordBlock(file, T::StringCount, T::FixedSize, block);
  auto record = std::make_unique<T>();
  AssignStringFields(*record, block.Strings);
  DecodeFixedPart(*record, block.Fixed);
  return record;
}

// Reads a TFileDataItem, stored as a guarded block of exactly its 12 bytes.
std::unique_ptr<TFileDataItem> ReadFileDataBlock(TByteSource& file);

// Records are owned by std::unique_ptr; freeing a record (with all its strings) is
// dropping its owner, and a null record is ignored.
template <class T>
void FreeRecord(std::unique_ptr<T>& record) {
  record.reset();
}

// Frees one string field's memory; the field is then an empty text.
inline void FreeRecordString(std::string& field) {
  std::string().swap(field);
}
