// The machine's file table, shared by every process on the machine: the attributes and
// creation times the host file system cannot hold as such, and the files that are open with
// their access and share modes (state/openfiles, see OpenTable), so that share modes hold
// across processes.
//
// Attributes and creation times live with the file, in one user extended attribute
// (kStateAttribute), which a host rename carries and a delete frees: keeping them costs no
// shared write, and deleting never needs free space. On a drive whose host file system holds
// no user attributes they are kept in state/files.db instead (FileDatabase).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/machine/filedb.h"
#include "platform/machine/filestate_error.h"
#include "platform/machine/opentable.h"

namespace win {

// The name of the extended attribute and the layout of its value: "a=HEX" (the attributes in
// hexadecimal) and "c=DECIMAL" (the creation time in FILETIME ticks), each present only when
// kept, separated by one space, for example "a=21 c=133494624000000000".
constexpr const char* kStateAttribute = "user.anzhuang";

class FileTable {
 public:
  // Opens or creates the table; throws std::runtime_error when the open files cannot be
  // shared. A read-only table (a machine on a folder that cannot be written) reads what is
  // kept and refuses every change.
  FileTable(const std::string& dbPath, const std::string& machineRoot, bool readOnly = false);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // The key of a host path: relative to the machine directory when inside it.
  std::string Key(const std::string& hostPath) const;

  // Looks once whether the host folder (a drive's) holds user extended attributes; the paths
  // below a folder that holds none are kept in the database. Paths of folders never probed
  // are tried with attributes first.
  void ProbeFolder(const std::string& hostFolder);
  // Moves the rows of state/files.db (a machine made before attributes lived with the files)
  // into the files' extended attributes where their file systems hold them; the rows that
  // cannot move stay and are read as before.
  void MoveDatabaseRows();

  // Stored attributes (without FILE_ATTRIBUTE_DIRECTORY), if any. Changes throw
  // FileStateError (ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ...) when they cannot be kept.
  std::optional<DWORD> Attributes(const std::string& key);
  void SetAttributes(const std::string& key, DWORD attributes);
  std::optional<std::int64_t> Creation(const std::string& key);
  void SetCreation(const std::string& key, std::int64_t filetime);
  // What a new file starts with, replacing whatever a former file of its name left.
  void SetNew(const std::string& key, std::optional<DWORD> attributes,
              std::optional<std::int64_t> creation);
  // Drops what is stored for the path and everything below it (nothing to do for paths whose
  // state lives with the file: the host's delete took it).
  void Forget(const std::string& key);
  // Moves what is stored for a path (and below it) to a new path after the host renamed it,
  // open files included.
  void Rename(const std::string& from, const std::string& to);
  // Gives a copy (a move across drives) the state of its source, before the source goes.
  void CopyState(const std::string& from, const std::string& to);

  // Registers an open of the path by this process when no live open conflicts with it;
  // returns the entry's id, or 0 on a sharing violation. access holds GENERIC_READ,
  // GENERIC_WRITE and DELETE bits; share holds FILE_SHARE_ bits.
  std::int64_t Acquire(const std::string& key, DWORD access, DWORD share);
  void Release(std::int64_t id);
  // True when a live open of the path (or of a path below it) exists.
  bool AnyOpenBelow(const std::string& key);

  // Runs the action under the machine's lock of open files, so that a check and the host
  // operation that follows it are not interleaved with another process's; what the action
  // stores in the database is written in one transaction.
  void Locked(const std::function<void()>& action);

 private:
  struct State {
    std::optional<DWORD> attributes;
    std::optional<std::int64_t> creation;
  };
  std::string HostOf(const std::string& key) const;
  // The probed folder a host path lies in (the deepest), or null.
  const std::pair<std::string, bool>* FolderOfPath(const std::string& host) const;
  // Whether the key's state is in the database: its drive holds no extended attributes.
  bool InDatabase(const std::string& host) const;
  // Whether rows of the database may be kept for the path (a forget or rename must see to them).
  bool MayBeInDatabase(const std::string& host);
  // Reads the state kept with the file; false (nothing read) when its file system has no
  // user attributes. A file without the attribute reads as empty.
  bool ReadAttribute(const std::string& host, State& state) const;
  // Keeps the state with the file; false when its file system has no user attributes.
  bool WriteAttribute(const std::string& host, const State& state);
  State Read(const std::string& key);

  std::string root_;
  bool readOnly_;
  std::vector<std::pair<std::string, bool>> folders_;  // probed host folders: holds attributes
  bool databaseRows_ = false;  // rows of the database may be read for any path
  FileDatabase database_;
  OpenTable opens_;
};

}  // namespace win
