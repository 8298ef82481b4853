// An open host file (a descriptor that is closed with its object) and what the host says about
// a file. Calls that can fail return 0 or the host's error number (errno).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/host/filestatus.h"

namespace host {

enum class Access { kRead, kWrite, kReadWrite };

struct OpenMode {
  Access access = Access::kRead;
  bool create = false;     // make the file when it is missing
  bool exclusive = false;  // with create: fail when it exists
  bool truncate = false;
  bool append = false;  // every write goes to the end
  bool folder = false;  // a folder, opened for its times or its lock
  unsigned permissions = 0666;
};

enum class Whence { kBegin, kCurrent, kEnd };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens the file (closing what was open before); the descriptor is not inherited by the
  // programs the process starts. Only a file or a folder is opened: anything else (a FIFO,
  // socket or device, also through a link) gives EACCES without blocking.
  int Open(const std::string& path, const OpenMode& mode);
  // Opens copy (closing what it had open) as a second descriptor of this open file: it shares
  // the position, but reads at an offset on another thread need no position at all.
  int Duplicate(File& copy) const;
  bool IsOpen() const { return fd_ >= 0; }
  int Close();

  // One read or write (an interrupted call is repeated); done gets the bytes moved, 0 at the
  // end of the file.
  int Read(void* buffer, std::size_t size, std::size_t& done);
  int Write(const void* buffer, std::size_t size, std::size_t& done);
  // Reads at an offset without moving the position, until size bytes or the end of the file.
  int ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done);
  int Seek(std::int64_t offset, Whence whence, std::int64_t& position);
  int Status(FileStatus& status) const;
  int Truncate(std::int64_t length);
  int Sync();
  // Sets the last access and last write times; a null time stays as it is.
  int SetTimes(const timespec* access, const timespec* write);
  // Waits for the exclusive lock of the file, which lasts until the file is closed.
  int LockExclusive();
  // Takes the exclusive or shared lock without waiting: EWOULDBLOCK when another open file
  // holds a lock that conflicts. The kernel drops the lock when its holder closes or dies.
  int TryLock(bool exclusive);
  // Writes the file's data (and what is needed to read it back) to the device.
  int DataSync();
  // Starts writing the file's changed data to the device without waiting for it (nor for
  // the file system's journal): cheap enough to call often.
  int StartWriteback();

 private:
  int fd_ = -1;
};

}  // namespace host
