// The machine's file table, shared by every process on the machine: the attributes and
// creation times the host file system cannot hold (state/files.db, SQLite), and the files
// that are open with their access and share modes (state/openfiles, see OpenTable), so that
// share modes hold across processes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/machine/opentable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace win {

class FileTable {
 public:
  // Opens or creates the table; throws std::runtime_error when the database cannot be opened.
  FileTable(const std::string& dbPath, const std::string& machineRoot);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // The key of a host path: relative to the machine directory when inside it.
  std::string Key(const std::string& hostPath) const;

  // Stored attributes (without FILE_ATTRIBUTE_DIRECTORY), if any.
  std::optional<DWORD> Attributes(const std::string& key);
  void SetAttributes(const std::string& key, DWORD attributes);
  std::optional<std::int64_t> Creation(const std::string& key);
  void SetCreation(const std::string& key, std::int64_t filetime);
  // Drops what is stored for the path and everything below it.
  void Forget(const std::string& key);
  // Moves what is stored for a path (and below it) to a new path, open files included.
  void Rename(const std::string& from, const std::string& to);

  // Registers an open of the path by this process when no live open conflicts with it;
  // returns the entry's id, or 0 on a sharing violation. access holds GENERIC_READ,
  // GENERIC_WRITE and DELETE bits; share holds FILE_SHARE_ bits.
  std::int64_t Acquire(const std::string& key, DWORD access, DWORD share);
  void Release(std::int64_t id);
  // True when a live open of the path (or of a path below it) exists.
  bool AnyOpenBelow(const std::string& key);

  // Runs the action under the machine's lock of open files, so that a check and the host
  // operation that follows it are not interleaved with another process's; what the action
  // stores is written in one transaction.
  void Locked(const std::function<void()>& action);

 private:
  void Exec(const std::string& sql);
  // The statement prepared once for the table's life; a use binds, steps and resets it.
  sqlite3_stmt* Prepared(const std::string& sql);
  // Starts the transaction of the current Locked action before its first write.
  void Writing();

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
  std::string root_;
  OpenTable opens_;
  int depth_ = 0;
  bool writing_ = false;
};

}  // namespace win
