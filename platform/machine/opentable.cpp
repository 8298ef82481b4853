#include "platform/machine/opentable.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/base/fileconst.h"
#include "platform/host/process.h"
#include "platform/machine/filestate_error.h"

namespace win {

namespace {

constexpr std::uint32_t kMagic = 0x4e504f41;  // "AOPN"
constexpr std::uint32_t kVersion = 3;
constexpr std::uint32_t kSlots = 2048;
constexpr std::uint32_t kGrowth = 32;  // slots taken at a time
constexpr std::size_t kKeyBytes = 4096;

bool Conflicts(DWORD heldAccess, DWORD heldShare, DWORD access, DWORD share) {
  // An open without data access (attributes only) takes no part in sharing.
  const DWORD data = GENERIC_READ | GENERIC_WRITE | DELETE;
  if (!(heldAccess & data) || !(access & data)) return false;
  auto clash = [](DWORD acc, DWORD shr) {
    return ((acc & GENERIC_READ) && !(shr & FILE_SHARE_READ)) ||
           ((acc & GENERIC_WRITE) && !(shr & FILE_SHARE_WRITE)) ||
           ((acc & DELETE) && !(shr & FILE_SHARE_DELETE));
  };
  return clash(access, heldShare) || clash(heldAccess, share);
}

bool Alive(std::int64_t pid, std::int64_t started) {
  if (pid == host::ProcessId()) return true;
  if (!host::ProcessExists(static_cast<long>(pid))) return false;
  return host::ProcessStartTime(static_cast<long>(pid)) == started;
}

std::int64_t OwnStartTime() {
  static long ownPid = 0;
  static std::int64_t started = 0;
  if (ownPid != host::ProcessId()) {  // computed again in a forked child
    ownPid = host::ProcessId();
    started = host::ProcessStartTime(ownPid);
  }
  return started;
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("openfiles: " + what + ": " + std::strerror(errno));
}

}  // namespace

struct OpenTable::Header {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t slots;
  std::uint32_t inUse;  // slots below this index may be in use; none above
  std::int64_t nextId;
  std::uint32_t allocated;  // slots whose blocks the file holds
  std::uint32_t reserved;
  // The machine-wide lock: a robust mutex shared by the processes that map the table (taken
  // and given back without a system call when no one else holds it; the host marks it when
  // its holder dies).
  pthread_mutex_t mutex;
};

// id 0: free. A slot whose process is gone counts as free, also when its holder died while
// filling it in.
struct OpenTable::Slot {
  std::int64_t id;
  std::int64_t pid;
  std::int64_t started;
  std::uint32_t access;
  std::uint32_t share;
  std::uint32_t keyLength;
  std::uint32_t reserved;
  char key[kKeyBytes];
};

OpenTable::OpenTable(const std::string& path, bool readOnly) {
  size_ = sizeof(Header) + sizeof(Slot) * kSlots;
  if (readOnly) {
    map_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map_ == MAP_FAILED) Fail("cannot map a private table");
    Header& h = Head();
    h.magic = kMagic;
    h.version = kVersion;
    h.slots = kSlots;
    h.nextId = 1;
    h.allocated = kSlots;
    return;
  }
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("cannot open " + path);
  map_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (map_ == MAP_FAILED) {
    ::close(fd_);
    Fail("cannot map " + path);
  }
  try {
    // The table is checked and made under a lock on the file, which does not live in it.
    LockFile(F_WRLCK);
    struct Unlocker {
      OpenTable* t;
      ~Unlocker() { t->LockFile(F_UNLCK); }
    } unlock{this};
    Prepare(path);
  } catch (...) {
    ::munmap(map_, size_);
    ::close(fd_);
    throw;
  }
}

void OpenTable::Prepare(const std::string& path) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail("cannot look at " + path);
  // The header is read only where the file holds its blocks; a new file, a short one and one
  // of another layout are made again (no open can be told from them).
  const bool whole = static_cast<std::size_t>(st.st_size) >= sizeof(Header);
  if (whole && Head().magic == kMagic && Head().version == kVersion && Head().slots == kSlots)
    return;
  if (::ftruncate(fd_, 0) != 0) Fail("cannot empty " + path);
  if (const int error = ::posix_fallocate(fd_, 0, sizeof(Header) + sizeof(Slot) * kGrowth)) {
    errno = error;
    Fail("cannot make " + path + (error == ENOSPC ? " (the disk is full)" : ""));
  }
  Header& h = Head();
  h.magic = kMagic;
  h.version = kVersion;
  h.slots = kSlots;
  h.inUse = 0;
  h.nextId = 1;
  h.allocated = kGrowth;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  const int error = pthread_mutex_init(&h.mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (error != 0) {
    errno = error;
    h.magic = 0;  // made again by the next process
    Fail("cannot make the lock of " + path);
  }
}

OpenTable::~OpenTable() {
  ::munmap(map_, size_);
  if (fd_ >= 0) ::close(fd_);  // drops the lock too
}

void OpenTable::Allocate(std::uint32_t slots) {
  Header& h = Head();
  if (slots <= h.allocated || fd_ < 0) return;
  const std::uint32_t want = std::min(kSlots, (slots + kGrowth - 1) / kGrowth * kGrowth);
  if (const int error = ::posix_fallocate(fd_, 0, sizeof(Header) + sizeof(Slot) * want))
    throw FileStateError(
        std::string("openfiles: the table of open files cannot grow: ") + std::strerror(error),
        error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
  h.allocated = want;
}

OpenTable::Header& OpenTable::Head() const {
  return *static_cast<Header*>(map_);
}

OpenTable::Slot& OpenTable::At(std::uint32_t i) const {
  return reinterpret_cast<Slot*>(static_cast<char*>(map_) + sizeof(Header))[i];
}

void OpenTable::LockFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_len = 1;
  while (::fcntl(fd_, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &lock) != 0) {
    if (errno == EINTR) continue;
    if (type == F_UNLCK) return;  // closing the file drops it at the latest
    Fail("cannot lock");
  }
}

void OpenTable::Lock() {
  if (depth_++ > 0 || fd_ < 0) return;
  int error = pthread_mutex_lock(&Head().mutex);
  if (error == EOWNERDEAD) {
    // Its holder died: what it left half done is a slot of a process that is gone, which
    // counts as free.
    error = pthread_mutex_consistent(&Head().mutex);
  }
  if (error != 0) {
    depth_ = 0;
    errno = error;
    Fail("cannot lock");
  }
}

void OpenTable::Unlock() {
  if (--depth_ > 0 || fd_ < 0) return;
  pthread_mutex_unlock(&Head().mutex);
}

std::int64_t OpenTable::Acquire(const std::string& key, DWORD access, DWORD share) {
  if (key.size() > kKeyBytes) throw std::runtime_error("openfiles: a path too long: " + key);
  Lock();
  struct Unlocker {
    OpenTable* t;
    ~Unlocker() { t->Unlock(); }
  } unlock{this};
  Header& h = Head();
  ShrinkInUse();  // slots given back without the lock
  std::uint32_t free = h.slots;
  for (std::uint32_t i = 0; i < h.inUse; ++i) {
    Slot& s = At(i);
    if (s.id != 0 && !Alive(s.pid, s.started)) s.id = 0;  // its process ended without closing
    if (s.id == 0) {
      if (free == h.slots) free = i;
      continue;
    }
    if (s.keyLength == key.size() && std::memcmp(s.key, key.data(), key.size()) == 0 &&
        Conflicts(s.access, s.share, access, share))
      return 0;
  }
  if (free == h.slots) {
    if (h.inUse == h.slots) throw std::runtime_error("openfiles: too many open files");
    Allocate(h.inUse + 1);
    free = h.inUse++;
  }
  Slot& s = At(free);
  std::memcpy(s.key, key.data(), key.size());
  s.keyLength = static_cast<std::uint32_t>(key.size());
  s.access = access;
  s.share = share;
  s.pid = host::ProcessId();
  s.started = OwnStartTime();
  __atomic_store_n(&s.id, h.nextId++, __ATOMIC_RELEASE);
  return s.id;
}

void OpenTable::Release(std::int64_t id) {
  // A slot is given back by clearing its id alone, which needs no lock: only its holder
  // writes the id of a slot in use (a slot is taken under the lock only when free), and a
  // reader under the lock finds it held or free, each true at some moment of the release.
  // The end of the slots in use moves down under the lock: here when it is held, else at the
  // next acquisition.
  Header& h = Head();
  const std::uint32_t used = __atomic_load_n(&h.inUse, __ATOMIC_ACQUIRE);
  for (std::uint32_t i = 0; i < used; ++i) {
    if (__atomic_load_n(&At(i).id, __ATOMIC_ACQUIRE) == id) {
      __atomic_store_n(&At(i).id, 0, __ATOMIC_RELEASE);
      break;
    }
  }
  if (depth_ > 0 || fd_ < 0) ShrinkInUse();
}

void OpenTable::ShrinkInUse() {
  Header& h = Head();
  while (h.inUse > 0 && __atomic_load_n(&At(h.inUse - 1).id, __ATOMIC_ACQUIRE) == 0)
    --h.inUse;
}

void OpenTable::Rename(const std::string& from, const std::string& to) {
  Lock();
  Header& h = Head();
  for (std::uint32_t i = 0; i < h.inUse; ++i) {
    Slot& s = At(i);
    if (s.id == 0 || s.keyLength < from.size() || std::memcmp(s.key, from.data(), from.size()) != 0)
      continue;
    std::string key(s.key, s.keyLength);
    if (key.size() != from.size() && key[from.size()] != '/') continue;
    key = to + key.substr(from.size());
    if (key.size() > kKeyBytes) continue;  // cannot be held; the host refuses such paths too
    std::memcpy(s.key, key.data(), key.size());
    s.keyLength = static_cast<std::uint32_t>(key.size());
  }
  Unlock();
}

bool OpenTable::AnyOpenBelow(const std::string& key) {
  Lock();
  bool any = false;
  Header& h = Head();
  for (std::uint32_t i = 0; i < h.inUse && !any; ++i) {
    Slot& s = At(i);
    any = s.id != 0 && s.keyLength > key.size() &&
          std::memcmp(s.key, key.data(), key.size()) == 0 && s.key[key.size()] == '/' &&
          Alive(s.pid, s.started);
  }
  Unlock();
  return any;
}

}  // namespace win
