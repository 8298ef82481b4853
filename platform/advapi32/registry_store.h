// The registry database (registry.db of the machine): keys and typed values in SQLite, used by
// the registry calls. One connection per process, prepared statements, WAL journal; every
// change runs in one transaction so that several processes can share the file.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/advapi32/registry_names.h"
#include "platform/base/wintypes.h"

namespace win::regdb {

using KeyId = std::int64_t;

// A failure of the database itself (locked too long, unreadable file, full disk), with
// SQLite's result code where it gave one.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& message, int code = 0)
      : std::runtime_error(message), code_(code) {}
  // The disk had no room for the change or for the database's log.
  bool DiskFull() const { return (code_ & 0xff) == SQLITE_FULL || (code_ & 0xff) == SQLITE_IOERR; }

 private:
  int code_;
};

struct KeyRecord {
  KeyId id = 0;
  KeyId parent = 0;
  std::string name;
  std::string className;
  ULONGLONG written = 0;  // last write time, FILETIME ticks
};

struct ValueRecord {
  std::string name;
  DWORD type = 0;
  std::string data;
};

struct KeyStats {
  DWORD subKeys = 0, maxSubKeyLen = 0, maxClassLen = 0;
  DWORD values = 0, maxValueNameLen = 0, maxValueLen = 0;
};

// One prepared statement, reset after each use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& BindBlob(int index, const std::string& bytes);
  bool Step();  // true while a row is available
  void Run();   // steps to completion, then resets
  void Reset();
  std::int64_t Int(int column) const;
  std::string Blob(int column) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

class RegistryStore {
 public:
  // Ids of the three stored roots; HKEY_CLASSES_ROOT is a key below the machine root.
  static constexpr KeyId kMachineRoot = 1;
  static constexpr KeyId kUserRoot = 2;
  static constexpr KeyId kUsersRoot = 3;

  // Opens or creates the database; throws StoreError. A read-only store (a machine that
  // cannot be written) reads the file as it stands and refuses changes (SQLITE_READONLY).
  explicit RegistryStore(const std::string& path, bool readOnly = false);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // A write transaction (BEGIN IMMEDIATE): committed by Commit, rolled back otherwise.
  class Transaction {
   public:
    explicit Transaction(RegistryStore& store);
    ~Transaction();
    void Commit();

   private:
    RegistryStore& store_;
    bool done_ = false;
  };

  // Every call below throws StoreError when the database fails.
  bool KeyExists(KeyId id);
  std::optional<KeyId> FindChild(KeyId parent, const std::string& foldedName);
  KeyId AddChild(KeyId parent, const std::string& name, const std::string& className,
                 ULONGLONG now);
  void Touch(KeyId id, ULONGLONG now);
  bool HasChildren(KeyId id);
  void RemoveTree(KeyId id);
  std::optional<KeyRecord> ChildAt(KeyId parent, DWORD index);
  std::optional<KeyRecord> Key(KeyId id);

  std::optional<ValueRecord> Value(KeyId key, const std::string& foldedName);
  // Inserts or replaces; a replaced value keeps its name's spelling and its place in the
  // enumeration order.
  void PutValue(KeyId key, const std::string& name, DWORD type, const std::string& data);
  bool RemoveValue(KeyId key, const std::string& foldedName);
  std::optional<ValueRecord> ValueAt(KeyId key, DWORD index);
  KeyStats Stats(KeyId key);

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  void Exec(const char* sql);
  void Open(const std::string& path, bool readOnly);
  void CreateSchema();

  std::unique_ptr<sqlite3, Closer> db_;
  struct Statements;
  std::unique_ptr<Statements> st_;
};

// The current time as FILETIME ticks (100 ns since 1601-01-01 UTC).
ULONGLONG FileTimeNow();

}  // namespace win::regdb
