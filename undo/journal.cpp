// The crash journal of an installation, written ahead of every change.
#include "undo/journal.h"

#include <algorithm>

#include "common/exception.h"
#include "undo/messages.h"

std::string JournalRecordPayload(std::uint32_t param, std::uint8_t kind, const std::string& data) {
  std::string out;
  out.reserve(5 + data.size());
  win::PutJournalU32(out, param);
  out.push_back(static_cast<char>(kind));
  out += data;
  return out;
}

std::string JournalUndonePayload(std::uint32_t index) {
  std::string out;
  win::PutJournalU32(out, index);
  return out;
}

bool ParseJournalRecord(const std::string& payload, TUndoRecord& record) {
  if (payload.size() < 5) return false;
  record.Param = win::GetJournalU32(payload, 0);
  record.Kind = static_cast<std::uint8_t>(payload[4]);
  record.Data = payload.substr(5);
  record.DataLength = static_cast<std::uint16_t>(std::min(record.Data.size(), kMaxUndoDataLength));
  return true;
}

std::string JournalAsidePayload(const std::string& aside, const std::string& dest) {
  return aside + '\0' + dest;
}

bool ParseJournalAside(const std::string& payload, std::string& aside, std::string& dest) {
  const std::size_t zero = payload.find('\0');
  if (zero == std::string::npos || zero == 0 || zero + 1 >= payload.size()) return false;
  aside = payload.substr(0, zero);
  dest = payload.substr(zero + 1);
  return true;
}

bool ParseJournalUndone(const std::string& payload, std::uint32_t& index) {
  if (payload.size() != 4) return false;
  index = win::GetJournalU32(payload, 0);
  return true;
}

TUndoJournal::~TUndoJournal() {
  // Closed, not removed: only End settles the installation; a journal left by a program
  // that ended without it is recovered by the next one.
  if (log_) log_->RemoveObserver(this);
}

void TUndoJournal::Begin(TUndoChanges& log, const std::string& product) {
  End();
  try {
    writer_.Begin(product);
  } catch (const std::exception&) {
    throw Exception(UndoMessage(msgJournalWriteFailed));  // before any change: nothing is lost
  }
  log_ = &log;
  nextIndex_ = 0;
  log.AddObserver(this);
}

void TUndoJournal::Intent(TUndoKind kind, const std::vector<std::string>& strings,
                          std::uint32_t param) {
  if (!Active()) return;
  std::string data;
  for (const std::string& s : strings) {
    data += s;
    data += '\0';
  }
  if (!Write(kJournalIntent, param, static_cast<std::uint8_t>(kind), data))
    throw Exception(UndoMessage(msgJournalWriteFailed));
  ++nextIndex_;
}

void TUndoJournal::Intents(const TUndoChanges& planned) {
  if (!Active() || planned.Records().empty()) return;
  std::vector<win::JournalEntry> entries;
  for (const TUndoRecord& record : planned.Records())
    entries.push_back(
        {kJournalIntent, JournalRecordPayload(record.Param, record.Kind, record.Data)});
  if (!writer_.Append(entries)) throw Exception(UndoMessage(msgJournalWriteFailed));
  nextIndex_ += static_cast<std::uint32_t>(entries.size());
}

void TUndoJournal::Aside(const std::string& aside, const std::string& dest) {
  if (!Active()) return;
  if (!writer_.Append(kJournalAside, JournalAsidePayload(aside, dest)))
    throw Exception(UndoMessage(msgJournalWriteFailed));
}

void TUndoJournal::End() {
  if (log_) log_->RemoveObserver(this);
  log_ = nullptr;
  indexOf_.clear();
  writer_.End();
}

bool TUndoJournal::Write(char type, std::uint32_t param, std::uint8_t kind,
                         const std::string& data) {
  return writer_.Append(type, JournalRecordPayload(param, kind, data));
}

void TUndoJournal::RecordAdded(const TUndoRecord& record) {
  // The change is made; its intent came before it, so a failed write loses nothing.
  Write(kJournalRecord, record.Param, record.Kind, record.Data);
  indexOf_[&record] = nextIndex_++;
}

void TUndoJournal::RecordUndone(const TUndoRecord& record, bool) {
  // Marked so that a recovery after a kill during the rollback does not undo it twice (a
  // shared count is released once).
  const auto found = indexOf_.find(&record);
  if (found == indexOf_.end()) return;
  writer_.Append(kJournalUndone, JournalUndonePayload(found->second));
  indexOf_.erase(found);
}
