/*
 * Wraps one host descriptor, fd_, where -1 means that nothing is open. Open sets it, a move hands
 * it over, and Close or the destructor gives it up, so no two objects own the same descriptor. The
 * remaining calls pass fd_ to the kernel and turn a failure into its errno. Reads, writes and
 * locks start again when a signal interrupts them.
 */
#include "platform/host/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host/status.h"

namespace host {

namespace {

bool IsPlainFileOrFolder(mode_t mode) {
  return S_ISREG(mode) || S_ISDIR(mode);
}

}  // namespace

File::~File() {
  Close();
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int File::Open(const std::string& path, const OpenMode& mode) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode.access) {
    case Access::kRead:
      flags |= O_RDONLY;
      break;
    case Access::kWrite:
      flags |= O_WRONLY;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
  }
  // The permissions given to open matter only with O_CREAT, and the process's umask still takes
  // bits away from them.
  if (mode.create) flags |= O_CREAT;
  if (mode.exclusive) flags |= O_EXCL;
  if (mode.truncate) flags |= O_TRUNC;
  if (mode.append) flags |= O_APPEND;
  if (mode.folder) flags |= O_DIRECTORY;
  // A file made new (O_CREAT | O_EXCL follows no link and fails on anything there) is a plain
  // file: it needs none of the checks below. What stood in its way is told as they would.
  if (mode.create && mode.exclusive && !mode.folder) {
    fd_ = ::open(path.c_str(), flags | O_NOCTTY, mode.permissions);
    if (fd_ >= 0) return 0;
    // Saved first, because the stat below may overwrite errno.
    const int error = errno;
    struct stat there;
    if (error == EEXIST && ::stat(path.c_str(), &there) == 0 && !IsPlainFileOrFolder(there.st_mode))
      return EACCES;
    return error;
  }
  // Only files and folders are opened: a FIFO, socket or device (or a link to one) could
  // block the program for ever or act on the host, and Windows would not open it as a file.
  struct stat before;
  // A failed stat is no error yet: the file may be about to be created, and otherwise open reports
  // the reason.
  if (::stat(path.c_str(), &before) == 0 && !IsPlainFileOrFolder(before.st_mode)) return EACCES;
  // Non-blocking until it is known what was opened: the path may have changed meanwhile.
  fd_ = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode.permissions);
  // ENXIO is what a non-blocking open gives for a FIFO without a reader or for a socket, so it is
  // told as EACCES like the other refused kinds.
  if (fd_ < 0) return errno == ENXIO ? EACCES : errno;
  struct stat opened;
  // Asks about the descriptor, not the path, so the answer holds for the very object that was
  // opened.
  if (::fstat(fd_, &opened) != 0 || !IsPlainFileOrFolder(opened.st_mode)) {
    Close();
    return EACCES;
  }
  const int status = ::fcntl(fd_, F_GETFL);
  // Clears just the one bit and writes the others back, so that O_APPEND stays in force.
  if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int error = errno;
    Close();
    return error;
  }
  return 0;
}

int File::Close() {
  if (fd_ < 0) return 0;
  // fd_ becomes -1 before the result is known, so a failed close is not tried again on a number
  // that may by then belong to another file.
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

int File::Read(void* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) {
      done = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int File::Write(const void* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  for (;;) {
    const ssize_t n = ::write(fd_, buffer, size);
    if (n >= 0) {
      done = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int File::Duplicate(File& copy) const {
  // The new descriptor is made before copy is closed, so on failure copy keeps what it had open.
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  copy.Close();
  copy.fd_ = fd;
  return 0;
}

// Repeats pread until the buffer is full: with size 100 and 60 bytes from the first call, the
// second asks for 40 at offset + 60. On an error, done still tells how many bytes arrived before
// it.
int File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int File::Seek(std::int64_t offset, Whence whence, std::int64_t& position) {
  const int how = whence == Whence::kBegin     ? SEEK_SET
                  : whence == Whence::kCurrent ? SEEK_CUR
                                               : SEEK_END;
  const off_t result = ::lseek(fd_, static_cast<off_t>(offset), how);
  // On failure position becomes -1, so it is of use only when 0 is returned.
  position = result;
  return result < 0 ? errno : 0;
}

int File::Status(FileStatus& status) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return errno;
  status = StatusFromStat(st);
  return 0;
}

int File::Truncate(std::int64_t length) {
  return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int File::Sync() {
  return ::fsync(fd_) == 0 ? 0 : errno;
}

int File::SetTimes(const timespec* access, const timespec* write) {
  timespec times[2];
  // UTIME_OMIT in tv_nsec makes the kernel leave that time alone and ignore tv_sec, which is why
  // tv_sec needs no value here.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_nsec = UTIME_OMIT;
  if (access) times[0] = *access;
  if (write) times[1] = *write;
  return ::futimens(fd_, times) == 0 ? 0 : errno;
}

int File::LockExclusive() {
  for (;;) {
    // flock ties the lock to the open file, not to the descriptor number, so a descriptor made by
    // Duplicate shares it.
    if (::flock(fd_, LOCK_EX) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int File::TryLock(bool exclusive) {
  for (;;) {
    if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int File::DataSync() {
  return ::fdatasync(fd_) == 0 ? 0 : errno;
}

int File::StartWriteback() {
  // Offset 0 with length 0 covers everything up to the end of the file.
  return ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE) == 0 ? 0 : errno;
}

}  // namespace host
