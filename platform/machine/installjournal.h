// The journal of a running installation (state/install.journal): a header with the product,
// the process id and the start time, then entries appended each whole within one write, so
// that a killed setup leaves every entry it wrote. Each entry is framed by its length and a
// checksum; a torn or damaged tail (a power loss between two syncs) ends the readable part. What
// the entries mean is the undo layer's business.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/file.h"

namespace win {

// state/install.journal of the current machine.
std::string InstallJournalPath();

struct JournalHeader {
  std::string Product;         // code page 936
  long Pid = 0;                // the process that wrote the journal
  std::int64_t StartTime = 0;  // seconds since 1970 (UTC) when the installation began
};

// The little-endian 32-bit numbers of the journal's frames and of the payloads the undo layer
// puts in them. GetJournalU32 reads the four bytes at at, which the caller has checked exist.
void PutJournalU32(std::string& out, std::uint32_t v);
std::uint32_t GetJournalU32(const std::string& in, std::size_t at);

struct JournalEntry {
  char Type = 0;
  std::string Payload;
};

class InstallJournalWriter {
 public:
  InstallJournalWriter() = default;
  InstallJournalWriter(const InstallJournalWriter&) = delete;
  InstallJournalWriter& operator=(const InstallJournalWriter&) = delete;

  // Creates the journal of the current machine (replacing one) with its header, synced.
  // Raises std::runtime_error when it cannot be written.
  void Begin(const std::string& product);
  bool Active() const { return file_.IsOpen(); }
  // Appends one entry with a single write. Not synced: when the last hand-over is older than
  // WritebackInterval, the new entries are handed to the device without waiting. False when
  // it could not be written whole.
  bool Append(char type, const std::string& payload);
  // Appends the entries with a single write (one call for the intents of one change).
  bool Append(const std::vector<JournalEntry>& entries);
  // Waits until what was written is on the device (at the end of a step); nothing to do
  // when nothing was appended since the last sync. A sync waits for the file system's
  // journal, which holds the installation's own writes too: tens of milliseconds on a busy
  // disk, so it is kept to the ends of steps.
  void Sync();
  // The installation is over (completed or rolled back): the journal goes.
  void End();

  static constexpr std::chrono::milliseconds WritebackInterval{250};

 private:
  host::File file_;
  std::string path_;
  bool unsynced_ = false;
  std::chrono::steady_clock::time_point lastWriteback_{};
};

// One entry as the journal holds it (for a process that appends to a journal it did not
// begin).
std::string FrameJournalEntry(char type, const std::string& payload);

// Reads a journal. False when there is none or its header is unreadable; otherwise the
// entries up to the first one that is torn or damaged (torn tells whether there was one).
bool ReadInstallJournal(const std::string& path, JournalHeader& header,
                        std::vector<JournalEntry>& entries, bool& torn);

// The current machine has a journal; header gets its header (empty when unreadable). For
// the holder of the installation lock: the journal is an interrupted installation's then.
bool InstallJournalPresent(JournalHeader& header);
// An interrupted installation waits to be rolled back: the current machine has a journal
// and no process holds the installation lock. Fills header from the journal.
bool InterruptedInstallPending(JournalHeader& header);

}  // namespace win
