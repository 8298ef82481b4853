// Where a packed file's contents come from: memory or a host file read in pieces.
#include "programs/mksetup/filesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/exception.h"

namespace mksetup {

namespace {

// Hands out the bytes of a packed file from one of two places: a string in memory when HostPath is
// empty, else a host file. TSourceReader opens the host file in its constructor, Read returns
// successive pieces until it gives 0, and Bytes joins those pieces into one string. The reader
// keeps only a reference to the source, so the source must outlive it. Failed system calls become
// an Exception whose text is taken from errno.
[[noreturn]] void CannotRead(const std::string& path) {
  throw Exception("cannot read \"" + path + "\": " + std::strerror(errno));
}

}  // namespace

TFileSource TFileSource::InMemory(std::string contents) {
  TFileSource source;
  source.Contents = std::move(contents);
  return source;
}

TFileSource TFileSource::HostFile(std::string path) {
  TFileSource source;
  source.HostPath = std::move(path);
  return source;
}

std::string TFileSource::Bytes() const {
  if (HostPath.empty()) return Contents;
  TSourceReader reader(*this);
  std::string bytes;
  char buffer[65536];
  while (std::size_t n = reader.Read(buffer, sizeof buffer))
    bytes.append(buffer, n);
  return bytes;
}

TSourceReader::TSourceReader(const TFileSource& source) : source_(source) {
  if (source.HostPath.empty()) return;
  const int fd = open(source.HostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) CannotRead(source.HostPath);
  struct stat st;
  const bool statted = fstat(fd, &st) == 0;
  // close may overwrite errno, so the value from fstat is kept and put back for CannotRead.
  const int statError = errno;
  if (!statted || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = statError;
    if (!statted) CannotRead(source.HostPath);
    throw Exception("\"" + source.HostPath + "\" is not a file");
  }
  // Set only after the checks: a throwing constructor runs no destructor, so the failing path
  // closes fd itself.
  fd_ = fd;
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TSourceReader::~TSourceReader() {
  if (fd_ >= 0) close(fd_);
}

std::size_t TSourceReader::Read(char* buffer, std::size_t count) {
  if (fd_ < 0) {
    std::size_t n = std::min(count, source_.Contents.size() - memoryAt_);
    std::memcpy(buffer, source_.Contents.data() + memoryAt_, n);
    memoryAt_ += n;
    return n;
  }
  for (;;) {
    ssize_t n = read(fd_, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) CannotRead(source_.HostPath);
  }
}

}  // namespace mksetup
