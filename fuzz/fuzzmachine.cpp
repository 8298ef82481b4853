#include "fuzz/fuzzmachine.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/winsim/machine_create.h"

namespace fuzzing {

namespace {

std::string& Dir() {
  static std::string dir;
  return dir;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

void RemoveMachine() {
  if (!Dir().empty()) ::nftw(Dir().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A folder of the drives as the machine was made: its host path, the folder holding it (an
// index into the layout, -1 for drives/), its entries, sorted by name, each marked as a
// folder or not, and how many of them are folders.
struct TMadeFolder {
  std::string path;
  int parent;
  std::vector<std::pair<std::string, bool>> entries;
  std::size_t folders = 0;
  int watch = -1;  // its inotify watch
};

// Every folder below drives/ (drives/ too), each after the folder that holds it, and an
// inotify watch on each: a reset looks only at the folders that had events since the last one.
struct TLayout {
  std::vector<TMadeFolder> folders;
  int events = -1;
  bool blind = false;  // no inotify (the user's instances or watches used up): every reset
                       // looks at every folder
};

TLayout& MadeLayout() {
  static TLayout layout;
  return layout;
}

std::string DrivesDir() {
  return Dir() + "/m/drives";
}

// What changes a folder's entries or the folder itself.
constexpr std::uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

void Watch(std::size_t folder) {
  TLayout& layout = MadeLayout();
  if (layout.blind) return;
  const int watch =
      ::inotify_add_watch(layout.events, layout.folders[folder].path.c_str(), kWatchedEvents);
  if (watch < 0) layout.blind = true;
  layout.folders[folder].watch = watch;
}

bool IsDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls visit(name, isFolder) for each entry of a folder but "." and ".."; false when the
// folder cannot be listed. getdents64 into a buffer on the stack: no allocation per look.
template <typename Visit>
bool ListEntries(const std::string& path, Visit visit) {
  const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  struct Entry {  // the kernel's struct linux_dirent64
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
  };
  alignas(Entry) char buffer[8192];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
      at += entry->length;
      if (IsDot(entry->name)) continue;
      bool folder = entry->type == DT_DIR;
      if (entry->type == DT_UNKNOWN) {
        struct stat status;
        folder = ::fstatat(dir, entry->name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISDIR(status.st_mode);
      }
      visit(entry->name, folder);
    }
  }
  ::close(dir);
  return true;
}

void RecordFolder(const std::string& path, int parent) {
  TLayout& layout = MadeLayout();
  const std::size_t at = layout.folders.size();
  layout.folders.push_back({path, parent, {}});
  Watch(at);
  std::vector<std::string> folders;
  const bool listed = ListEntries(path, [&](const char* name, bool isFolder) {
    layout.folders[at].entries.emplace_back(name, isFolder);
    if (!isFolder) return;
    folders.push_back(path + "/" + name);
    ++layout.folders[at].folders;
  });
  if (!listed) std::abort();
  std::sort(layout.folders[at].entries.begin(), layout.folders[at].entries.end());
  for (const std::string& folder : folders)
    RecordFolder(folder, static_cast<int>(at));
}

void RecordLayout() {
  MadeLayout().events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (MadeLayout().events < 0) MadeLayout().blind = true;
  RecordFolder(DrivesDir(), -1);
}

// Whether the folder held the entry, of that kind, when the machine was made.
bool WasMade(const TMadeFolder& folder, const char* name, bool isFolder) {
  const auto& entries = folder.entries;
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const std::pair<std::string, bool>& entry, const char* key) {
                               return std::strcmp(entry.first.c_str(), key) < 0;
                             });
  return it != entries.end() && it->first == name && it->second == isFolder;
}

// Marks the folders whose watches reported an event; all of them when events were lost. Returns
// whether there was any event.
bool TakeEvents(std::vector<bool>& changed) {
  TLayout& layout = MadeLayout();
  if (layout.blind) {
    changed.assign(changed.size(), true);
    return true;
  }
  alignas(struct inotify_event) char buffer[16384];
  bool any = false;
  for (;;) {
    const ssize_t got = ::read(layout.events, buffer, sizeof buffer);
    if (got <= 0) break;
    any = true;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        changed.assign(changed.size(), true);
        continue;
      }
      // A watch of a folder that went matches none (and allocating here would make libFuzzer
      // take the input for a leak).
      for (std::size_t i = 0; i < layout.folders.size(); ++i)
        if (layout.folders[i].watch == event->wd) changed[i] = true;
    }
  }
  return any;
}

// Lays out one folder again: made when it went, the entries added since removed (a made entry
// of the other kind too). Marks its made folders for a look when one of them is not there.
void ResetFolder(std::size_t index, std::vector<bool>& check) {
  const TMadeFolder& folder = MadeLayout().folders[index];
  std::size_t foldersThere = 0;
  std::vector<std::string> added;
  const bool listed = ListEntries(folder.path, [&](const char* name, bool isFolder) {
    if (!WasMade(folder, name, isFolder))
      added.push_back(folder.path + "/" + name);
    else if (isFolder)
      ++foldersThere;
  });
  if (listed) {
    std::error_code error;
    for (const std::string& path : added)
      std::filesystem::remove_all(path, error);
  } else {
    // Gone, or a file in its place that its parent's look removed; the parent is there.
    ::mkdir(folder.path.c_str(), 0777);
  }
  if (foldersThere == folder.folders) return;
  const std::vector<TMadeFolder>& folders = MadeLayout().folders;
  for (std::size_t child = index + 1; child < folders.size(); ++child)
    if (folders[child].parent == static_cast<int>(index)) check[child] = true;
}

// Adds a file to the made entries of its folder (which must be a made one).
void KeepFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  for (TMadeFolder& folder : MadeLayout().folders) {
    if (folder.path.size() != slash || path.compare(0, slash, folder.path) != 0) continue;
    const std::pair<std::string, bool> entry(path.substr(slash + 1), false);
    auto it = std::lower_bound(folder.entries.begin(), folder.entries.end(), entry);
    if (it == folder.entries.end() || *it != entry) folder.entries.insert(it, entry);
    return;
  }
  std::abort();
}

}  // namespace

void ResetMachineDrives(const std::vector<THostFile>& files) {
  FuzzMachineDir();
  TLayout& layout = MadeLayout();
  static std::set<std::string> kept;
  for (const THostFile& file : files)
    if (kept.insert(file.path).second) KeepFile(file.path);
  std::vector<bool> check(layout.folders.size(), false);
  if (TakeEvents(check)) {
    for (std::size_t i = 0; i < layout.folders.size(); ++i)
      if (check[i]) ResetFolder(i, check);
    // A folder laid out again, or another one moved to its place, is a new watch.
    for (std::size_t i = 0; i < layout.folders.size(); ++i)
      if (check[i]) Watch(i);
  }
  for (const THostFile& file : files)
    if (!WriteHostBytes(file.path, file.bytes)) std::abort();
  // What the reset itself did is no change of the next input.
  TakeEvents(check);
}

const std::string& FuzzMachineDir(bool win95) {
  if (Dir().empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/anzhuang-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    Dir() = pattern;
    std::atexit(RemoveMachine);
    try {
      win::MachineOptions options;
      if (win95) options.profile = "win95";
      win::SetCurrentMachine(win::CreateMachine(Dir() + "/m", options));
    } catch (...) {
      std::abort();
    }
    RecordLayout();
  }
  static const std::string machine = Dir() + "/m";
  return machine;
}

bool WriteHostBytes(const std::string& path, const std::string& bytes) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(file, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  return ::close(file) == 0 && done == bytes.size();
}

}  // namespace fuzzing
