// The host file byte source: POSIX reads at an explicit offset under the shared read buffer,
// errors as EInOutError carrying the nearest Win32 error number.
#include "zlibio/hostfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/exception.h"

namespace {

// Opens a host file, takes its size once and serves positioned reads to the buffer of the base
// class. Failed system calls end in RaiseSystemError, which pairs the Win32 number from
// Win32ErrorOf with the system's own text. Codes without a case become 30.
unsigned long Win32ErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return 2;  // ERROR_FILE_NOT_FOUND
    case ENOTDIR:
      return 3;  // ERROR_PATH_NOT_FOUND
    case EMFILE:
    case ENFILE:
      return 4;  // ERROR_TOO_MANY_OPEN_FILES
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;  // ERROR_ACCESS_DENIED
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    default:
      return 30;  // ERROR_READ_FAULT
  }
}

[[noreturn]] void RaiseSystemError(const std::string& what, const std::string& path, int error) {
  throw EInOutError(Win32ErrorOf(error), what + " \"" + path + "\": " + std::strerror(error));
}

}  // namespace

THostFileSource::THostFileSource(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) RaiseSystemError("Cannot open file", path, errno);
  struct stat st {};
  int error = 0;
  // POSIX lets a directory be opened read-only, so it is turned away here.
  if (::fstat(fd_, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  // The destructor does not run when the constructor throws, so the descriptor is closed here;
  // error keeps the code that close could overwrite in errno.
  if (error != 0) {
    ::close(fd_);
    RaiseSystemError("Cannot open file", path, error);
  }
  size_ = st.st_size;
}

THostFileSource::~THostFileSource() {
  ::close(fd_);
}

std::size_t THostFileSource::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, count, offset);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A read interrupted by a signal is tried again at the same offset.
    if (errno != EINTR) RaiseSystemError("Cannot read file", path_, errno);
  }
}
