// The parsed INI file cache: a few files, the least recently used one dropped first.
//
// A kept text is used while the file's stamp (size, modification time, device and inode)
// is the one it had when it was read. File systems store times in coarse steps, so a change
// within the same step as the previous one could leave the stamp as it was: a text is
// therefore kept only when the file had been left alone for longer than the coarsest step
// before it was read, and its stamp was the same before and after reading.
#include "platform/kernel32/profile_cache.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/host/environment.h"
#include "platform/host/filesystem.h"

namespace win {

namespace {

// More than the coarsest step of file times (2 s on FAT) and the lag of the kernel's coarse
// clock behind CLOCK_REALTIME.
constexpr long long kSettleSeconds = 2;
// Files kept at once; a setup touches a handful of INI files.
constexpr size_t kMaxFiles = 8;

struct Stamp {
  long long size = 0, seconds = 0, nanoseconds = 0;
  unsigned long long device = 0, inode = 0;
  bool operator==(const Stamp& o) const {
    return size == o.size && seconds == o.seconds && nanoseconds == o.nanoseconds &&
           device == o.device && inode == o.inode;
  }
};

bool StampOf(const std::string& hostPath, Stamp* stamp) {
  host::FileStatus status;
  if (host::Status(hostPath, status) != 0 || !status.IsFile()) return false;
  *stamp = Stamp{status.size, status.writeTime.tv_sec, status.writeTime.tv_nsec, status.device,
                 status.inode};
  return true;
}

// Whether a change made after now must give the file a time other than the stamp's.
bool Settled(const Stamp& stamp, const timespec& now) {
  long long age = static_cast<long long>(now.tv_sec) - stamp.seconds;
  if (now.tv_nsec < stamp.nanoseconds) --age;
  return age >= kSettleSeconds;
}

struct Entry {
  std::string hostPath;
  Stamp stamp;
  std::shared_ptr<const IniText> ini;
  unsigned long long lastUse = 0;
};

class Cache {
 public:
  std::shared_ptr<const IniText> Find(const std::string& hostPath, const Stamp& stamp) {
    std::lock_guard<std::mutex> hold(lock_);
    auto entry = At(hostPath);
    if (entry == entries_.end() || !(entry->stamp == stamp)) return nullptr;
    entry->lastUse = ++uses_;
    return entry->ini;
  }

  void Keep(const std::string& hostPath, const Stamp& stamp, std::shared_ptr<const IniText> ini) {
    std::lock_guard<std::mutex> hold(lock_);
    auto entry = At(hostPath);
    if (entry == entries_.end()) {
      if (entries_.size() >= kMaxFiles)
        entries_.erase(
            std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));
      entry = entries_.insert(entries_.end(), Entry{hostPath, {}, nullptr, 0});
    }
    entry->stamp = stamp;
    entry->ini = std::move(ini);
    entry->lastUse = ++uses_;
  }

  void Forget(const std::string& hostPath) {
    std::lock_guard<std::mutex> hold(lock_);
    auto entry = At(hostPath);
    if (entry != entries_.end()) entries_.erase(entry);
  }

  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
  }

 private:
  std::vector<Entry>::iterator At(const std::string& hostPath) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.hostPath == hostPath; });
  }

  std::mutex lock_;
  std::vector<Entry> entries_;
  unsigned long long uses_ = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const IniText> LoadIniCached(const std::string& hostPath,
                                             const std::function<bool(std::string*)>& readBytes) {
  const timespec readAt = host::Now();
  Stamp before;
  const bool watched = !hostPath.empty() && StampOf(hostPath, &before);
  if (watched)
    if (auto kept = TheCache().Find(hostPath, before)) return kept;

  std::string bytes;
  if (!readBytes(&bytes)) return nullptr;
  auto ini = std::make_shared<const IniText>(std::move(bytes));
  Stamp after;
  if (watched && StampOf(hostPath, &after) && after == before && Settled(before, readAt))
    TheCache().Keep(hostPath, before, ini);
  else if (!hostPath.empty())
    TheCache().Forget(hostPath);  // what is kept is older than what was just read
  return ini;
}

void ForgetKeptIni() {
  TheCache().Clear();
}

}  // namespace win
