#include "platform/kernel32/resolvedfolders.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/codepage.h"
#include "platform/kernel32/folderchanges.h"
#include "platform/kernel32/names.h"

namespace win {

namespace {

constexpr std::size_t kKept = 4096;

void AppendFold(std::string& out, const std::string& ansi) {
  const std::u16string folded = FoldName(ansi);
  out.append(reinterpret_cast<const char*>(folded.data()), folded.size() * 2);
}

std::string Fold(const std::string& ansi) {
  std::string out;
  AppendFold(out, ansi);
  return out;
}

std::string KeyOf(const std::string& root, const std::vector<std::string>& names,
                  std::size_t count) {
  std::string key = root;
  for (std::size_t i = 0; i < count; ++i) {
    key += '\0';
    AppendFold(key, names[i]);
  }
  return key;
}

std::string NameInFolder(int watch, const std::string& fold) {
  return std::to_string(watch) + '\0' + fold;
}

class ResolvedFolders {
 public:
  bool Find(const std::string& key, std::string& hostFolder, host::FileStatus& status,
            bool caught) {
    std::lock_guard<std::mutex> lock(mutex_);
    Catch(caught);
    auto it = folders_.find(key);
    if (it == folders_.end()) return false;
    hostFolder = it->second.path;
    status = it->second.status;
    return true;
  }

  void Keep(const std::string& key, const std::vector<std::string>& names,
            const std::vector<std::string>& chain, const host::FileStatus& status, bool caught) {
    std::lock_guard<std::mutex> lock(mutex_);
    Catch(caught);
    if (!FolderChangesValid()) return;
    if (folders_.size() >= kKept) Clear();
    // Watched before kept: a change since the chain was resolved is caught at the next look.
    std::vector<int> watches;
    for (const std::string& folder : chain) {
      const int watch = WatchFolder(ChangeReader::kResolvedFolders, folder);
      if (watch < 0) return;  // cannot be kept true: not kept
      watches.push_back(watch);
      watched_.insert(watch);
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      names_.insert(NameInFolder(watches[i], Fold(names[i])));
      namedWatches_.insert(watches[i]);
    }
    folders_[key] = {chain.back(), status};
  }

 private:
  // Notices were lost: everything kept goes, and the watches are gone with them.
  void Restart() {
    folders_.clear();
    names_.clear();
    namedWatches_.clear();
    watched_.clear();
  }

  // Gives the watches back and forgets everything kept.
  void Clear() {
    for (int watch : watched_)
      UnwatchFolder(ChangeReader::kResolvedFolders, watch);
    Restart();
  }

  // A change that could alter a kept resolution drops everything kept.
  void Catch(bool caught) {
    changes_.clear();
    if (!TakeFolderChanges(ChangeReader::kResolvedFolders, changes_, caught)) {
      Restart();
      return;
    }
    for (const auto& c : changes_) {
      // A file added or removed in a folder that holds no kept chain's name (the files
      // going into the last folder of a chain) changes no resolution.
      if (c.kind == host::FolderChange::kFolderGone || c.folder ||
          (namedWatches_.count(c.watch) &&
           names_.count(NameInFolder(c.watch, Fold(Utf8ToAnsi(c.name)))))) {
        Clear();
        return;
      }
    }
  }

  std::mutex mutex_;
  struct Folder {
    std::string path;
    host::FileStatus status;
  };
  std::unordered_map<std::string, Folder> folders_;  // key: root and folded names
  std::unordered_set<std::string> names_;            // the chains' names, by folder watch
  std::unordered_set<int> namedWatches_;             // the watches that names_ holds names of
  std::unordered_set<int> watched_;
  std::vector<host::FolderChange> changes_;
};

ResolvedFolders& TheFolders() {
  static ResolvedFolders folders;
  return folders;
}

}  // namespace

bool FindResolvedFolder(const std::string& root, const std::vector<std::string>& names,
                        std::size_t count, std::string& hostFolder, host::FileStatus& status,
                        bool caught) {
  return TheFolders().Find(KeyOf(root, names, count), hostFolder, status, caught);
}

void KeepResolvedFolder(const std::string& root, const std::vector<std::string>& names,
                        std::size_t count, const std::vector<std::string>& chain,
                        const host::FileStatus& status, bool caught) {
  TheFolders().Keep(KeyOf(root, names, count), names, chain, status, caught);
}

}  // namespace win
