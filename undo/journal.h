// TUndoJournal: the crash journal of an installation. It follows the undo log (every record
// added, every record a replay takes back) and takes the intents of changes about to be
// made, all written to the machine's journal before the change, so that after a kill the
// journal names everything the installation may have changed. Recovery (undo/recover.h)
// replays it in rollback mode.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/machine/installjournal.h"
#include "undo/undolog.h"

class TUndoJournal : public TUndoObserver {
 public:
  TUndoJournal() = default;
  // Stops following the log; the journal stays on the machine unless End removed it.
  ~TUndoJournal() override;
  TUndoJournal(const TUndoJournal&) = delete;
  TUndoJournal& operator=(const TUndoJournal&) = delete;

  // Starts the journal of the current machine for product and follows log from now on.
  // Raises Exception when the journal cannot be written.
  void Begin(TUndoChanges& log, const std::string& product);
  bool Active() const { return writer_.Active(); }
  // Writes the intent of a change about to be made: a record that undoes it and does no
  // harm when the change never happened. Raises Exception when it cannot be written, so the
  // change is not made. Does nothing while the journal is not active.
  void Intent(TUndoKind kind, const std::vector<std::string>& strings, std::uint32_t param);
  // The intents of every record of planned (records about to be added to the log), in one
  // write.
  void Intents(const TUndoChanges& planned);
  // An existing file about to be moved aside (renamed to aside) while a new one takes its
  // place: a recovery puts it back when the new file never got there, and deletes the old
  // copy when it did. Raises Exception when it cannot be written, so the file is not moved.
  void Aside(const std::string& aside, const std::string& dest);
  // Puts the journal on the device (the end of a step).
  void Sync() { writer_.Sync(); }
  // The installation is over: stops following the log and removes the journal.
  void End();

  void RecordAdded(const TUndoRecord& record) override;
  void RecordUndone(const TUndoRecord& record, bool ok) override;

 private:
  bool Write(char type, std::uint32_t param, std::uint8_t kind, const std::string& data);

  win::InstallJournalWriter writer_;
  TUndoChanges* log_ = nullptr;
  std::uint32_t nextIndex_ = 0;  // index of the next record or intent entry
  std::unordered_map<const TUndoRecord*, std::uint32_t> indexOf_;
};

// The journal's entry types: a record of the undo log, an intent, a record undone (by its
// index among the records and intents), an existing file moved aside.
constexpr char kJournalRecord = 'R';
constexpr char kJournalIntent = 'I';
constexpr char kJournalUndone = 'U';
constexpr char kJournalAside = 'A';

// The payload of a record or intent entry: param (32 bits), kind (8 bits), the record's
// data; of an undone entry: the index (32 bits).
std::string JournalRecordPayload(std::uint32_t param, std::uint8_t kind, const std::string& data);
std::string JournalUndonePayload(std::uint32_t index);
// False for a payload too short to hold a record.
bool ParseJournalRecord(const std::string& payload, TUndoRecord& record);
bool ParseJournalUndone(const std::string& payload, std::uint32_t& index);
// The payload of a moved-aside entry: the name set aside, a 0 byte, the file's own name.
std::string JournalAsidePayload(const std::string& aside, const std::string& dest);
bool ParseJournalAside(const std::string& payload, std::string& aside, std::string& dest);
