// The undo log in memory: appending records and clearing the log.
#include "undo/undolog.h"

#include <algorithm>

// Packs each change into an undo record and keeps the records in order of arrival. AddChange ends
// every string with a 0 byte, and String counts those zeros to find one again. Observers are told
// once the record is in the list.
std::string TUndoRecord::String(std::size_t n) const {
  std::size_t at = 0;
  for (; n > 0; --n) {
    const std::size_t end = Data.find('\0', at);
    if (end == std::string::npos) return std::string();
    at = end + 1;
  }
  if (at >= Data.size()) return std::string();
  const std::size_t end = Data.find('\0', at);
  return Data.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void TUndoChanges::AddChange(TUndoKind kind, const std::vector<std::string>& strings,
                             std::uint32_t param) {
  TUndoRecord record;
  record.Param = param;
  record.Kind = kind;
  for (const std::string& s : strings) {
    record.Data += s;
    record.Data += '\0';
  }
  // Capped before the cast: 70000 bytes give 64985, where the cast alone would wrap to 4464.
  record.DataLength = static_cast<std::uint16_t>(std::min(record.Data.size(), kMaxUndoDataLength));
  records_.push_back(std::move(record));
  for (TUndoObserver* observer : observers_)
    observer->RecordAdded(records_.back());
}

void TUndoChanges::AddObserver(TUndoObserver* observer) {
  observers_.push_back(observer);
}

void TUndoChanges::RemoveObserver(TUndoObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Observers stay registered and are not told.
void TUndoChanges::Clear() {
  records_.clear();
  AppName.clear();
  AppDir.clear();
  AdminInstall = false;
}
