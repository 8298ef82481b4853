// The files open on a machine, shared by all its processes (state/openfiles): each open with
// its access and share modes, its process and that process's start time, so that share modes
// hold across processes. The table is a file mapped into every process and guarded by a
// robust mutex in it, which the host gives to the next taker when a holder dies (a lock on
// the file guards making the table); entries of processes that ended without closing are
// ignored and reused. The file's blocks are taken for real as the table
// grows (never a sparse page that a full disk would turn into SIGBUS): a growth that finds the
// disk full fails with ERROR_DISK_FULL.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

namespace win {

class OpenTable {
 public:
  // Opens or creates the table; throws std::runtime_error when it cannot. A machine that
  // cannot be written keeps its table in this process's memory: no one can open a file there
  // for writing, so there are no shares to hold against other processes.
  explicit OpenTable(const std::string& path, bool readOnly = false);
  ~OpenTable();
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  // Takes and gives back the machine-wide lock; nested takes count.
  void Lock();
  void Unlock();

  // Registers an open of the path by this process when no live open conflicts with it;
  // returns the entry's id, or 0 on a sharing violation. access holds GENERIC_READ,
  // GENERIC_WRITE and DELETE bits; share holds FILE_SHARE_ bits. Call under the lock.
  std::int64_t Acquire(const std::string& key, DWORD access, DWORD share);
  // Gives an entry of this process back; needs no lock.
  void Release(std::int64_t id);
  // Moves the opens of a path and of the paths below it to a new path.
  void Rename(const std::string& from, const std::string& to);
  // True when a live open of the path (or of a path below it) exists.
  bool AnyOpenBelow(const std::string& key);

 private:
  struct Header;
  struct Slot;
  Header& Head() const;
  Slot& At(std::uint32_t i) const;
  // Makes the table's file new unless it holds a whole table of this layout; under the lock.
  void Prepare(const std::string& path);
  // Takes the blocks of the file up to the given number of slots; under the lock.
  void Allocate(std::uint32_t slots);
  // Moves the end of the slots in use down past free ones; under the lock.
  void ShrinkInUse();
  // Takes (F_WRLCK) or gives back (F_UNLCK) the lock on the table's file.
  void LockFile(short type);

  int fd_ = -1;
  void* map_ = nullptr;
  std::size_t size_ = 0;
  int depth_ = 0;
};

}  // namespace win
