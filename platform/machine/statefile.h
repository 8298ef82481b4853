// Shared state files of a machine (state/*.json kept by the emulated services): an exclusive
// lock on the state folder for one read-change-write, and an atomic rewrite of a file that
// disappears when it has nothing to hold, so an emptied state looks like one never used; and
// the event logs (state/*.log), appended to line by line.
#pragma once

#include <string>

#include "platform/host/file.h"

namespace win {

// Holds the exclusive lock of the current machine's state folder for its lifetime; every
// process that changes a state file takes it first, so none loses another's change.
class StateLock {
 public:
  StateLock();
  ~StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
  bool Held() const { return folder_.IsOpen(); }

 private:
  host::File folder_;  // the state folder, locked while open
};

// Replaces the host file path by text (a new file renamed over the old one), or removes it
// when text is empty. False when it cannot be written or removed; the old file then stays.
bool RewriteStateFile(const std::string& path, const std::string& text);

// Appends one line (a newline is added) to the event log state/<name> of the current machine
// with a single write, so that lines of several processes never mix. False when the log
// cannot be written. Event logs (state/*.log) are shown by winsim log and left out of the
// snapshot.
bool AppendEventLog(const std::string& name, const std::string& line);

}  // namespace win
