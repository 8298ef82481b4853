#include "platform/kernel32/folderchanges.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/host/process.h"

namespace win {

namespace {

constexpr int kReaders = 2;
// Notices a reader may leave untaken before they are dropped and the reader starts afresh.
constexpr std::size_t kBacklog = 1 << 16;

unsigned Bit(ChangeReader reader) {
  return 1u << static_cast<int>(reader);
}

class FolderChanges {
 public:
  void Catch() {
    std::lock_guard<std::mutex> lock(mutex_);
    Read();
  }

  bool Take(ChangeReader reader, std::vector<host::FolderChange>& changes, bool caught) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!caught) Read();
    const int r = static_cast<int>(reader);
    if (lost_[r]) {
      lost_[r] = false;
      backlog_[r].clear();
      return false;
    }
    for (auto& c : backlog_[r])
      changes.push_back(std::move(c));
    backlog_[r].clear();
    return true;
  }

  int Watch(ChangeReader reader, const std::string& folder, bool* tooMany) {
    std::lock_guard<std::mutex> lock(mutex_);
    Own();
    const int watch = watch_->Add(folder, tooMany);
    if (watch >= 0) holders_[watch] |= Bit(reader);
    return watch;
  }

  void Unwatch(ChangeReader reader, int watch) {
    std::lock_guard<std::mutex> lock(mutex_);
    Own();
    Release(reader, watch);
  }

  bool Valid() {
    std::lock_guard<std::mutex> lock(mutex_);
    Own();
    return watch_->Valid();
  }

 private:
  // A forked child shares the parent's queue, so it starts its own, and its readers start
  // afresh.
  void Own() {
    if (owner_ == host::ProcessId()) return;
    owner_ = host::ProcessId();
    Reset();
  }

  void Reset() {
    watch_ = std::make_unique<host::FolderWatch>();
    holders_.clear();
    for (int r = 0; r < kReaders; ++r) {
      backlog_[r].clear();
      lost_[r] = true;
    }
  }

  void Release(ChangeReader reader, int watch) {
    auto it = holders_.find(watch);
    if (it == holders_.end() || !(it->second & Bit(reader))) return;
    it->second &= ~Bit(reader);
    if (it->second == 0) {
      holders_.erase(it);
      watch_->Remove(watch);
    }
  }

  // Hands each queued notice to the readers that hold its watch.
  void Read() {
    Own();
    read_.clear();
    if (!watch_->Read(read_)) {
      Reset();  // notices were lost: nothing known of any folder may be trusted
      return;
    }
    for (auto& c : read_) {
      auto it = holders_.find(c.watch);
      if (it == holders_.end()) continue;  // a watch given back, its last notices
      for (int r = 0; r < kReaders; ++r)
        if ((it->second & (1u << r)) && !lost_[r]) backlog_[r].push_back(c);
    }
    for (int r = 0; r < kReaders; ++r)
      if (backlog_[r].size() > kBacklog) Forget(static_cast<ChangeReader>(r));
  }

  // A reader that leaves too much untaken starts afresh; its watches are given back.
  void Forget(ChangeReader reader) {
    const int r = static_cast<int>(reader);
    backlog_[r].clear();
    lost_[r] = true;
    std::vector<int> held;
    for (const auto& h : holders_)
      if (h.second & Bit(reader)) held.push_back(h.first);
    for (int watch : held)
      Release(reader, watch);
  }

  std::mutex mutex_;
  long owner_ = 0;
  std::unique_ptr<host::FolderWatch> watch_;
  std::map<int, unsigned> holders_;  // watch: the readers holding it, one bit each
  std::vector<host::FolderChange> backlog_[kReaders];
  bool lost_[kReaders] = {};
  std::vector<host::FolderChange> read_;
};

FolderChanges& TheChanges() {
  static FolderChanges changes;
  return changes;
}

}  // namespace

void CatchFolderChanges() {
  TheChanges().Catch();
}

bool TakeFolderChanges(ChangeReader reader, std::vector<host::FolderChange>& changes, bool caught) {
  return TheChanges().Take(reader, changes, caught);
}

int WatchFolder(ChangeReader reader, const std::string& folder, bool* tooMany) {
  return TheChanges().Watch(reader, folder, tooMany);
}

void UnwatchFolder(ChangeReader reader, int watch) {
  TheChanges().Unwatch(reader, watch);
}

bool FolderChangesValid() {
  return TheChanges().Valid();
}

}  // namespace win
