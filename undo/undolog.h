// TUndoChanges: the undo log of an installation (every change, oldest first), its uninstall
// log file and the replay that undoes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "undo/undokind.h"

// The most data bytes a record carries into the file (15 + 64985 = 65000 bytes a record).
constexpr std::size_t kMaxUndoDataLength = 64985;

// One recorded change.
struct TUndoRecord {
  std::uint32_t Param = 0;       // flag bits of the kind, or a registry root key
  std::uint8_t Kind = 0;         // a TUndoKind; a loaded log may hold other values
  std::uint16_t DataLength = 0;  // the data bytes that reach the file (at most 64985)
  std::string Data;              // the strings, each followed by a 0 byte; kept whole in memory

  // The n-th string of the data (counted from 0); "" when the data holds fewer strings.
  std::string String(std::size_t n) const;
};

// Watches a log as it changes: the crash journal and the change log of an installation
// follow every record that is added and every record that a replay takes back.
class TUndoObserver {
 public:
  virtual ~TUndoObserver() = default;
  virtual void RecordAdded(const TUndoRecord& record) = 0;
  // After the replay has undone (or tried to undo) the record; ok is false when it failed.
  virtual void RecordUndone(const TUndoRecord& record, bool ok) = 0;
};

class TUndoChanges {
 public:
  TUndoChanges() = default;
  TUndoChanges(const TUndoChanges&) = delete;
  TUndoChanges& operator=(const TUndoChanges&) = delete;

  std::string AppName;        // the product name, for the file header
  std::string AppDir;         // the application directory, set just before saving (or "")
  bool AdminInstall = false;  // the installation ran with administrative rights

  // Appends a record of the strings, each followed by a 0 byte. The data length is capped
  // at 64985, but the record keeps every byte for the replay.
  void AddChange(TUndoKind kind, const std::vector<std::string>& strings, std::uint32_t param);
  // Frees every record and empties AppName, AppDir and AdminInstall.
  void Clear();

  // Writes the uninstall log file (340-byte header, then the records oldest first) through
  // the machine's file calls, replacing an existing file. Raises EInOutError of the step
  // that failed (create, write, seek); the file is closed on every path and the log is not
  // changed.
  void SaveToFile(const std::string& path) const;
  // Reads an uninstall log file, replacing the log's records and header fields. A file that
  // cannot be read raises EInOutError; a damaged one (wrong ID, short header, a record count
  // or length beyond the file's end, bytes after the last record, a bad header field)
  // raises Exception; either way the log is left as it was.
  void LoadFromFile(const std::string& path);

  // Undoes the records newest first, freeing each as it is done; rollback mode when
  // uninstalling is false. Returns false when any step failed. On return the log holds no
  // records; AppName, AppDir and AdminInstall are untouched.
  bool Replay(bool uninstalling);

  // Observers are told of every change until removed; the log does not own them.
  void AddObserver(TUndoObserver* observer);
  void RemoveObserver(TUndoObserver* observer);

  const std::list<TUndoRecord>& Records() const { return records_; }
  std::size_t Count() const { return records_.size(); }

 private:
  // Oldest first; the back is the newest record, the next one that Replay undoes.
  std::list<TUndoRecord> records_;
  std::vector<TUndoObserver*> observers_;
};
