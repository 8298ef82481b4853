// Change notices of host folders (inotify): which names appeared in or left a watched folder,
// and when a watched folder itself went away. The kernel queues each notice before the call
// that made the change returns, so a process that reads the queue before it relies on what it
// knows of a folder never misses a change made before that moment, by any process.
#pragma once

#include <string>
#include <vector>

namespace host {

struct FolderChange {
  enum Kind { kAdded, kRemoved, kFolderGone };
  int watch = -1;
  Kind kind = kAdded;
  std::string name;     // the entry's host name (empty for kFolderGone)
  bool folder = false;  // the entry is a folder
};

class FolderWatch {
 public:
  FolderWatch();  // without notices when the host refuses them (Valid() is false)
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool Valid() const { return fd_ >= 0; }
  // Watches a folder; the watch's id, or -1 (no rights, too many watches). tooMany (may be
  // null) tells whether the host's number of watches was the reason.
  int Add(const std::string& folder, bool* tooMany = nullptr);
  void Remove(int watch);
  // Appends the queued changes in the order they happened. False when the queue overflowed:
  // changes were lost and nothing known of any watched folder may be trusted.
  bool Read(std::vector<FolderChange>& changes);

 private:
  int fd_ = -1;
};

}  // namespace host
