// Rolling back an installation that was interrupted (setup killed, the power gone): the
// machine's journal (undo/journal.h) is replayed in rollback mode as a cancel would have
// replayed the undo log, and then removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TRecovery {
  bool Found = false;          // the machine had a journal
  std::string Product;         // from its header (code page 936; "" when unreadable)
  long Pid = 0;                // the process that wrote it
  std::int64_t StartTime = 0;  // seconds since 1970 when that installation began
  std::size_t Undone = 0;      // records and intents replayed
  std::size_t TempFiles = 0;   // qz-*.tmp files of that run removed besides
  bool Torn = false;           // the journal ended in a torn entry (a power loss)
  bool Complete = false;       // every step succeeded and the journal is gone
};

// Recovers the interrupted installation of the current machine, if there is one. The
// caller holds the installation lock (platform/machine/installlock.h). Each undone entry is
// marked in the journal as it is done, so that a recovery cut short is taken up again by the
// next one without undoing anything twice.
TRecovery RecoverInterruptedInstall();
