// Reading the file data records, which are plain guarded blocks.
#include "setup/recordread.h"

TRecordBlockView& SharedRecordBlockView() {
  thread_local TRecordBlockView view;
  return view;
}

std::unique_ptr<TFileDataItem> ReadFileDataBlock(TByteSource& file) {
  std::uint8_t bytes[TFileDataItem::FixedSize];
  ReadGuardedBlock(file, bytes, static_cast<std::int32_t>(sizeof bytes));
  auto item = std::make_unique<TFileDataItem>();
  DecodeFixedPart(*item, bytes);
  return item;
}
