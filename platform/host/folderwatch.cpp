#include "platform/host/folderwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace host {

namespace {
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
}

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

int FolderWatch::Add(const std::string& folder, bool* tooMany) {
  if (tooMany) *tooMany = false;
  if (fd_ < 0) return -1;
  const int watch = ::inotify_add_watch(fd_, folder.c_str(), kEvents);
  if (watch < 0 && tooMany) *tooMany = errno == ENOSPC;
  return watch;
}

void FolderWatch::Remove(int watch) {
  if (fd_ >= 0) ::inotify_rm_watch(fd_, watch);
}

bool FolderWatch::Read(std::vector<FolderChange>& changes) {
  if (fd_ < 0) return true;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // EAGAIN: the queue is empty
    for (char* p = buffer; p < buffer + n;) {
      inotify_event event;
      std::memcpy(&event, p, sizeof event);
      if (event.mask & IN_Q_OVERFLOW) return false;
      FolderChange change;
      change.watch = event.wd;
      if (event.len > 0) change.name = p + sizeof event;
      change.folder = (event.mask & IN_ISDIR) != 0;
      if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        change.kind = FolderChange::kAdded;
      } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
        change.kind = FolderChange::kRemoved;
      } else {  // the folder itself was deleted or moved, its watch ended, or it was unmounted
        change.kind = FolderChange::kFolderGone;
        change.name.clear();
      }
      changes.push_back(std::move(change));
      p += sizeof event + event.len;
    }
    // A read returns every queued notice that fits: room left for the largest one means the
    // queue was empty at that moment, and asking again would only meet EAGAIN.
    if (sizeof buffer - static_cast<std::size_t>(n) >= sizeof(inotify_event) + NAME_MAX + 1)
      return true;
  }
}

}  // namespace host
