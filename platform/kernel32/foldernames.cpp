#include "platform/kernel32/foldernames.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/folderchanges.h"
#include "platform/kernel32/names.h"

namespace win {

namespace {

// The entries of one folder by their folded Windows names; equal folded names keep every
// host name, in the order of their Windows names (the first wins).
class FolderListing {
 public:
  void Add(const std::string& hostName) {
    std::string ansi = Utf8ToAnsi(hostName);
    auto& same = byFold_[FoldName(ansi)];
    for (const auto& e : same)
      if (e.second == hostName) return;
    auto at = same.begin();
    while (at != same.end() && at->first <= ansi)
      ++at;
    same.insert(at, {ansi, hostName});
    ++size_;
  }
  void Remove(const std::string& hostName) {
    auto it = byFold_.find(FoldName(Utf8ToAnsi(hostName)));
    if (it == byFold_.end()) return;
    auto& same = it->second;
    for (auto e = same.begin(); e != same.end(); ++e) {
      if (e->second == hostName) {
        same.erase(e);
        --size_;
        break;
      }
    }
    if (same.empty()) byFold_.erase(it);
  }
  // The first host name in name order that folds like ansi; preferred (may be null) wins
  // when it is among them.
  const std::string* Find(const std::string& ansi, const std::string* preferred = nullptr) const {
    auto it = byFold_.find(FoldName(ansi));
    if (it == byFold_.end()) return nullptr;
    if (preferred)
      for (const auto& e : it->second)
        if (e.second == *preferred) return &e.second;
    return &it->second.front().second;
  }
  std::size_t Size() const { return size_; }

 private:
  struct Hash {
    size_t operator()(const std::u16string& s) const { return std::hash<std::u16string>()(s); }
  };
  std::unordered_map<std::u16string, std::vector<std::pair<std::string, std::string>>, Hash>
      byFold_;
  std::size_t size_ = 0;
};

bool ListInto(const std::string& hostDir, FolderListing& listing) {
  std::vector<std::string> names;
  if (host::ListFolder(hostDir, names) != 0) return false;
  for (const auto& n : names)
    listing.Add(n);
  return true;
}

// The folders this process has looked into. What is kept is bounded by the names it holds, not
// by the number of folders, so that an installation that goes from folder to folder in its
// own order (files alternating between 200 folders) never falls off the end; the least
// recently used folders go first when the bound or the host's number of watches is reached.
class FolderNames {
 public:
  bool Find(const std::string& hostDir, const std::string& name, std::string& hostName,
            const host::FileStatus* known, bool caught) {
    std::lock_guard<std::mutex> lock(mutex_);
    host::FileStatus looked;
    if (!known && host::Status(hostDir, looked) != 0) return false;
    const host::FileStatus& status = known ? *known : looked;
    if (!status.IsFolder()) return false;
    Catch(caught);
    Folder* folder = Known(hostDir, status);
    if (!folder) {
      FolderListing once;  // no notices: a listing cannot be kept
      if (!ListInto(hostDir, once)) return false;
      return Found(once, name, hostName);
    }
    return Found(folder->listing, name, hostName);
  }

  KeptName Kept(const std::string& hostDir, const host::FileStatus& status, const std::string& name,
                const std::string& exact, std::string& hostName, bool caught) {
    std::lock_guard<std::mutex> lock(mutex_);
    Catch(caught);
    auto it = byPath_.find(hostDir);
    if (it == byPath_.end()) return KeptName::kUnknown;
    Folder& f = *it->second;
    if (f.device != status.device || f.inode != status.inode) return KeptName::kUnknown;
    folders_.splice(folders_.begin(), folders_, it->second);  // most recently used
    const std::string* found = f.listing.Find(name, &exact);
    if (!found) return KeptName::kMissing;
    hostName = *found;
    return KeptName::kFound;
  }

 private:
  static constexpr size_t kKeptNames = 250000;  // some 30 MiB at the most
  static constexpr size_t kKeptFolders = 4096;
  struct Folder {
    std::string path;
    int watch = -1;
    std::uint64_t device = 0, inode = 0;
    FolderListing listing;
  };

  static bool Found(const FolderListing& listing, const std::string& name, std::string& out) {
    const std::string* hostName = listing.Find(name);
    if (hostName) out = *hostName;
    return hostName != nullptr;
  }

  // Notices were lost: every listing goes, and the watches are gone with them.
  void Restart() {
    names_ = 0;
    folders_.clear();
    byPath_.clear();
    byWatch_.clear();
  }

  // Applies the queued changes to the listings.
  void Catch(bool caught) {
    changes_.clear();
    if (!TakeFolderChanges(ChangeReader::kFolderNames, changes_, caught)) {
      Restart();
      return;
    }
    for (const auto& c : changes_) {
      auto it = byWatch_.find(c.watch);
      if (it == byWatch_.end()) continue;
      Folder& f = *it->second;
      if (c.kind == host::FolderChange::kAdded) {
        f.listing.Add(c.name);
      } else if (c.kind == host::FolderChange::kRemoved) {
        f.listing.Remove(c.name);
      } else {
        Drop(it->second);
      }
    }
  }

  // The kept listing of the folder, made when missing; null when the folder cannot be
  // watched or read.
  Folder* Known(const std::string& hostDir, const host::FileStatus& status) {
    auto it = byPath_.find(hostDir);
    if (it != byPath_.end()) {
      Folder& f = *it->second;
      if (f.device == status.device && f.inode == status.inode) {
        folders_.splice(folders_.begin(), folders_, it->second);  // most recently used
        return &f;
      }
      Drop(it->second);  // another folder now has this path
    }
    // Watched before listed: a change during the listing is applied again later, which
    // leaves the listing as the folder is.
    bool tooMany = false;
    int watch = WatchFolder(ChangeReader::kFolderNames, hostDir, &tooMany);
    while (watch < 0 && tooMany && !folders_.empty()) {  // the host's watches are all taken
      Drop(std::prev(folders_.end()));
      watch = WatchFolder(ChangeReader::kFolderNames, hostDir, &tooMany);
    }
    if (watch < 0) return nullptr;
    auto same = byWatch_.find(watch);
    if (same != byWatch_.end()) {  // the same folder, known under another path
      Folder& f = *same->second;
      byPath_.erase(f.path);
      f.path = hostDir;
      byPath_[hostDir] = same->second;
      return &f;
    }
    Folder f;
    f.path = hostDir;
    f.watch = watch;
    f.device = status.device;
    f.inode = status.inode;
    if (!ListInto(hostDir, f.listing)) {
      UnwatchFolder(ChangeReader::kFolderNames, watch);
      return nullptr;
    }
    names_ += f.listing.Size();
    folders_.push_front(std::move(f));
    byPath_[hostDir] = folders_.begin();
    byWatch_[watch] = folders_.begin();
    while (folders_.size() > 1 && (folders_.size() > kKeptFolders || names_ > kKeptNames))
      Drop(std::prev(folders_.end()));
    return &folders_.front();
  }

  void Drop(std::list<Folder>::iterator f) {
    names_ -= std::min(names_, f->listing.Size());
    UnwatchFolder(ChangeReader::kFolderNames, f->watch);
    byPath_.erase(f->path);
    byWatch_.erase(f->watch);
    folders_.erase(f);
  }

  std::mutex mutex_;
  std::list<Folder> folders_;
  std::unordered_map<std::string, std::list<Folder>::iterator> byPath_;
  std::map<int, std::list<Folder>::iterator> byWatch_;
  std::vector<host::FolderChange> changes_;
  std::size_t names_ = 0;  // names held by the kept listings, as they were listed
};

FolderNames& TheNames() {
  static FolderNames names;
  return names;
}

}  // namespace

bool FindNameInFolder(const std::string& hostDir, const std::string& name, std::string& hostName,
                      const host::FileStatus* folder, bool caught) {
  return TheNames().Find(hostDir, name, hostName, folder, caught);
}

KeptName FindNameInKeptListing(const std::string& hostDir, const host::FileStatus& folder,
                               const std::string& name, const std::string& exact,
                               std::string& hostName, bool caught) {
  return TheNames().Kept(hostDir, folder, name, exact, hostName, caught);
}

}  // namespace win
