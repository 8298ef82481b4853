/*
 * Works on host files and folders named by path. The small calls each wrap one system call and
 * return its errno; the yes-or-no questions build on Status and LinkStatus and answer false when
 * these fail. Reading and writing whole files goes through File, which brings its refusal of
 * devices and FIFOs and closes the descriptor on every return. Nothing is remembered between
 * calls: each looks the path up afresh, so an answer can be out of date by the next call.
 */
#include "platform/host/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/host/status.h"

namespace host {

namespace {

// Called by nftw for each entry. A failed remove is passed over, since a nonzero result would end
// the walk and leave the rest of the tree in place.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

}  // namespace

int Status(const std::string& path, FileStatus& status) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  status = StatusFromStat(st);
  return 0;
}

int LinkStatus(const std::string& path, FileStatus& status) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  status = StatusFromStat(st);
  return 0;
}

bool Exists(const std::string& path) {
  FileStatus status;
  // Any failure counts as missing, also a parent folder that the process may not search.
  return Status(path, status) == 0;
}

bool IsFolder(const std::string& path) {
  FileStatus status;
  return Status(path, status) == 0 && status.IsFolder();
}

bool IsLink(const std::string& path) {
  FileStatus status;
  return LinkStatus(path, status) == 0 && status.IsLink();
}

bool IsExecutable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

int MakeFolder(const std::string& path, unsigned permissions) {
  return ::mkdir(path.c_str(), permissions) == 0 ? 0 : errno;
}

int MakeFolders(const std::string& path, std::string* failedPart) {
  // Starts at 1 so that the leading "/" gives no empty part. For "/a/b" the loop stops at 2 and at
  // 4, the path's size, and makes "/a" and then "/a/b".
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    const int error = MakeFolder(part);
    // EEXIST is the normal case for the upper folders, and also covers another process making the
    // same folder at the same moment.
    if (error != 0 && error != EEXIST) {
      if (failedPart) *failedPart = part;
      return error;
    }
  }
  return 0;
}

int RemoveFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// FTW_DEPTH visits a folder after its contents, so it is empty when its turn comes; FTW_PHYS keeps
// the walk from following links. At most 16 descriptors are used for the walk.
void RemoveTree(const std::string& path) {
  ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

int Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SetTimes(const std::string& path, const timespec& access, const timespec& write) {
  const timespec times[2] = {access, write};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

int RealPath(const std::string& path, std::string& real) {
  // With a null buffer realpath allocates the result itself, so it must be released with free.
  std::unique_ptr<char, decltype(&free)> resolved(::realpath(path.c_str(), nullptr), &free);
  if (!resolved) return errno;
  real = resolved.get();
  return 0;
}

int ReadLink(const std::string& path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n < 0) return errno;
  // readlink writes no terminating zero, so the length must come from n.
  target.assign(buffer, static_cast<std::size_t>(n));
  return 0;
}

int ListFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  struct CloseFolder {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseFolder> folder(::opendir(path.c_str()));
  if (!folder) return errno;
  while (const dirent* entry = ::readdir(folder.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return 0;
}

int FreeSpace(const std::string& path, std::uint64_t& total, std::uint64_t& free) {
  struct statvfs vfs;
  if (::statvfs(path.c_str(), &vfs) != 0) return errno;
  // The counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4096000. The cast comes
  // first so that the product is made in 64 bits.
  total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  // f_bavail leaves out the blocks kept for the superuser, which f_bfree would include.
  free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return 0;
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

int ReserveFile(const std::string& path, std::uint64_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  // posix_fallocate returns the error number itself and does not set errno.
  const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  ::close(fd);
  if (error != 0) ::unlink(path.c_str());
  return error;
}

bool FolderIsReadOnly(const std::string& path) {
  struct statvfs fs;
  if (::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) return true;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // The mode is tested apart from access, which lets the superuser write regardless of it: 0555 &
  // 0222 is 0, so such a folder is read-only for everyone.
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

int ReadFile(const std::string& path, std::string& content) {
  content.clear();
  File file;
  if (const int error = file.Open(path, OpenMode())) return error;
  char buffer[1 << 16];
  for (;;) {
    std::size_t done = 0;
    // On an error, content keeps the bytes read before it.
    if (const int error = file.Read(buffer, sizeof buffer, done)) return error;
    if (done == 0) return 0;
    content.append(buffer, done);
  }
}

int ReadFirstLine(const std::string& path, std::string& line) {
  line.clear();
  File file;
  if (const int error = file.Open(path, OpenMode())) return error;
  char buffer[4096];
  for (;;) {
    std::size_t done = 0;
    if (const int error = file.Read(buffer, sizeof buffer, done)) return error;
    if (done == 0) return 0;
    const std::string chunk(buffer, done);
    const std::size_t end = chunk.find('\n');
    // Without a line end in the chunk, end is npos and the whole chunk is taken. A line of 5000
    // bytes can thus come as 4096 and then 904.
    line += chunk.substr(0, end);
    if (end != std::string::npos) return 0;
  }
}

int WriteFile(const std::string& path, const std::string& content) {
  File file;
  OpenMode mode;
  mode.access = Access::kWrite;
  mode.create = mode.truncate = true;
  if (const int error = file.Open(path, mode)) return error;
  // A write may take only part of the bytes, so each round goes on from where the last one ended.
  for (std::size_t written = 0; written < content.size();) {
    std::size_t done = 0;
    if (const int error = file.Write(content.data() + written, content.size() - written, done))
      return error;
    // Without this a write that moves nothing would repeat for ever.
    if (done == 0) return EIO;
    written += done;
  }
  // Closed by hand, as the destructor would drop an error that shows only at close.
  return file.Close();
}

int AppendFile(const std::string& path, const std::string& text, unsigned permissions) {
  File file;
  OpenMode mode;
  mode.access = Access::kWrite;
  mode.create = mode.append = true;
  mode.permissions = permissions;
  if (const int error = file.Open(path, mode)) return error;
  std::size_t done = 0;
  // Not repeated for a remainder: another process's text could land between the two parts.
  const int error = file.Write(text.data(), text.size(), done);
  const int closed = file.Close();
  if (error != 0) return error;
  if (done != text.size()) return EIO;  // a part written: the line is no whole line
  return closed;
}

}  // namespace host
