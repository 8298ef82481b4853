// Recovery of an interrupted installation from its journal.
#include "undo/recover.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/pathstr.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "platform/machine/installjournal.h"
#include "undo/journal.h"
#include "undo/undolog.h"

namespace {

// Marks every record the replay takes back, in the journal itself.
class TUndoneMarker : public TUndoObserver {
 public:
  explicit TUndoneMarker(std::unordered_map<const TUndoRecord*, std::uint32_t> indexOf)
      : indexOf_(std::move(indexOf)) {
    host::OpenMode mode;
    mode.access = host::Access::kWrite;
    mode.append = true;
    file_.Open(win::InstallJournalPath(), mode);
  }
  void RecordAdded(const TUndoRecord&) override {}
  void RecordUndone(const TUndoRecord& record, bool) override {
    const auto found = indexOf_.find(&record);
    if (found == indexOf_.end() || !file_.IsOpen()) return;
    // The same framing as the writer's entries: written through a writer of our own would
    // truncate the journal, so the entry goes through the shared framing function.
    const std::string entry =
        win::FrameJournalEntry(kJournalUndone, JournalUndonePayload(found->second));
    std::size_t done = 0;
    file_.Write(entry.data(), entry.size(), done);
  }

 private:
  std::unordered_map<const TUndoRecord*, std::uint32_t> indexOf_;
  host::File file_;
};

// Windows' file time (100 ns since 1601) of a time in seconds since 1970.
std::uint64_t FileTimeOf(std::int64_t unixSeconds) {
  return static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
}

// The qz-*.tmp files made since the installation began in the folders its file records
// name: after a power loss the intent of one may be lost with the journal's tail.
std::size_t RemoveTempLeftovers(const std::set<std::string>& folders, std::int64_t startTime) {
  // A second of slack: the header's time is truncated to whole seconds.
  const std::uint64_t since = FileTimeOf(startTime - 1);
  std::size_t removed = 0;
  for (const std::string& folder : folders) {
    win::WIN32_FIND_DATAA data;
    const win::HANDLE find = win::FindFirstFileA(AppendPathSep(folder) + "qz-*.tmp", &data);
    if (find == win::INVALID_HANDLE_VALUE) continue;
    std::vector<std::string> names;
    do {
      const std::uint64_t created =
          (static_cast<std::uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) |
          data.ftCreationTime.dwLowDateTime;
      if (!(data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) && created >= since)
        names.push_back(AppendPathSep(folder) + data.cFileName);
    } while (win::FindNextFileA(find, &data));
    win::FindClose(find);
    for (const std::string& name : names)
      if (win::DeleteFileA(name)) ++removed;
  }
  return removed;
}

bool PathExists(const std::string& path) {
  return win::GetFileAttributesA(path) != win::INVALID_FILE_ATTRIBUTES;
}

// Existing files that the file step had moved aside, newest first: one whose replacement
// never took its place goes back to it; the old copy of one that was replaced goes, as the
// step would have deleted it. Done before the replay, which then meets the files as they were
// before the step. Returns whether every file could be put back.
bool SettleFilesSetAside(const std::vector<win::JournalEntry>& entries, std::size_t& removed) {
  bool ok = true;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    std::string aside, dest;
    if (it->Type != kJournalAside || !ParseJournalAside(it->Payload, aside, dest)) continue;
    if (!PathExists(aside)) continue;  // not moved yet, or put back or deleted by the step
    if (!PathExists(dest)) {
      if (!win::MoveFileA(aside, dest)) ok = false;
    } else if (win::DeleteFileA(aside)) {
      ++removed;
    }
  }
  return ok;
}

}  // namespace

TRecovery RecoverInterruptedInstall() {
  TRecovery result;
  const std::string path = win::InstallJournalPath();
  if (!host::Exists(path)) {
    result.Complete = true;
    return result;
  }
  result.Found = true;
  win::JournalHeader header;
  std::vector<win::JournalEntry> entries;
  const bool readable = win::ReadInstallJournal(path, header, entries, result.Torn);
  result.Product = header.Product;
  result.Pid = header.Pid;
  result.StartTime = header.StartTime;

  // The records and intents in the order written, without those already undone.
  std::vector<TUndoRecord> records;
  std::unordered_set<std::uint32_t> undone;
  for (const win::JournalEntry& entry : entries) {
    std::uint32_t index = 0;
    if (entry.Type == kJournalUndone && ParseJournalUndone(entry.Payload, index))
      undone.insert(index);
  }
  TUndoChanges log;
  std::unordered_map<const TUndoRecord*, std::uint32_t> indexOf;
  std::set<std::string> folders;
  std::uint32_t index = 0;
  for (const win::JournalEntry& entry : entries) {
    if (entry.Type != kJournalRecord && entry.Type != kJournalIntent) continue;
    TUndoRecord record;
    const bool parsed = ParseJournalRecord(entry.Payload, record);
    const std::uint32_t at = index++;
    if (!parsed) continue;
    if (record.Kind == ukRemoveFile) {
      for (std::size_t i = 0; i < 2; ++i)
        if (!record.String(i).empty()) folders.insert(ExtractFilePath(record.String(i)));
    }
    if (undone.count(at)) continue;
    std::vector<std::string> strings;
    for (std::size_t from = 0; from < record.Data.size();) {
      std::size_t end = record.Data.find('\0', from);
      if (end == std::string::npos) end = record.Data.size();
      strings.push_back(record.Data.substr(from, end - from));
      from = end + 1;
    }
    log.AddChange(static_cast<TUndoKind>(record.Kind), strings, record.Param);
    indexOf[&log.Records().back()] = at;
  }
  result.Undone = log.Count();

  bool ok = SettleFilesSetAside(entries, result.TempFiles);
  {
    TUndoneMarker marker(std::move(indexOf));
    log.AddObserver(&marker);
    ok = log.Replay(false) && ok;
    log.RemoveObserver(&marker);
  }
  if (readable) result.TempFiles += RemoveTempLeftovers(folders, header.StartTime);
  result.Complete = ok && (host::RemoveFile(path) == 0 || !host::Exists(path));
  return result;
}
