#include "platform/advapi32/registry_store.h"

#include <chrono>

#include "platform/machine/dbname.h"

namespace win::regdb {

namespace {

// Reads the message from the connection, so it must run before another SQLite call on that
// connection replaces it. A nonzero code takes precedence over the connection's extended code.
[[noreturn]] void Fail(sqlite3* db, const std::string& what, int code = 0) {
  throw StoreError("registry database: " + what + ": " + (db ? sqlite3_errmsg(db) : "?"),
                   code ? code : (db ? sqlite3_extended_errcode(db) : 0));
}

// How long a call waits for another process's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 15000;

}  // namespace

ULONGLONG FileTimeNow() {
  // FILETIME counts 100 ns ticks from 1601; the Unix epoch lies 11644473600 s later.
  auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count() /
               100;
  // The offset is 11644473600 s times 10000000 ticks per second, so a clock at the Unix epoch
  // gives exactly this constant.
  return static_cast<ULONGLONG>(ticks) + 116444736000000000ULL;
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  sqlite3_stmt* stmt = nullptr;
  // The persistent flag tells SQLite that the statement will be kept and reused for a long time.
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
    Fail(db, std::string("prepare ") + sql);
  stmt_.reset(stmt);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

Statement& Statement::BindBlob(int index, const std::string& bytes) {
  // An empty blob must still be a blob, not NULL: give SQLite a valid pointer.
  static const char empty = 0;
  const char* p = bytes.empty() ? &empty : bytes.data();
  // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so bytes must outlive the
  // stepping. A temporary such as FoldedKey(name) is fine only when Run ends the same full
  // expression.
  if (sqlite3_bind_blob64(stmt_.get(), index, p, bytes.size(), SQLITE_STATIC) != SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

// After true the caller reads the columns and must then call Reset; a failure resets the statement
// here, so it can be used again after the exception.
bool Statement::Step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Copied first, because the calls in Reset may replace the connection's message.
  std::string message = sqlite3_errmsg(db_);
  Reset();
  throw StoreError("registry database: " + message, rc);
}

void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

// sqlite3_reset leaves the bindings in place, so they are cleared separately, which also drops the
// pointers BindBlob left behind. A statement left on a row would hold its read lock open.
void Statement::Reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

// SQLite returns a null pointer for a blob of length zero, which becomes an empty string. The
// bytes are copied because the pointer dies with the next step or reset.
std::string Statement::Blob(int column) const {
  const void* p = sqlite3_column_blob(stmt_.get(), column);
  int n = sqlite3_column_bytes(stmt_.get(), column);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// Folds are blobs, so ORDER BY fold compares raw bytes, and length() counts bytes rather than
// characters. The recursive queries start from the given id and add children level by level: for
// key 5 with child 8 and grandchild 9 the tree is 5, 8, 9.
struct RegistryStore::Statements {
  explicit Statements(sqlite3* db)
      : begin(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        rollback(db, "ROLLBACK"),
        keyExists(db, "SELECT 1 FROM reg_keys WHERE id = ?1"),
        key(db, "SELECT id, parent, name, class, written FROM reg_keys WHERE id = ?1"),
        findChild(db, "SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2"),
        addChild(db,
                 "INSERT INTO reg_keys(parent, name, fold, class, written) "
                 "VALUES(?1, ?2, ?3, ?4, ?5)"),
        touch(db, "UPDATE reg_keys SET written = ?2 WHERE id = ?1"),
        hasChildren(db, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1"),
        removeTreeValues(db,
                         "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM "
                         "reg_keys k JOIN tree ON k.parent = tree.id) "
                         "DELETE FROM reg_values WHERE key IN tree"),
        removeTreeKeys(db,
                       "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM "
                       "reg_keys k JOIN tree ON k.parent = tree.id) "
                       "DELETE FROM reg_keys WHERE id IN tree"),
        childAt(db,
                "SELECT id, parent, name, class, written FROM reg_keys WHERE parent = ?1 "
                "ORDER BY fold LIMIT 1 OFFSET ?2"),
        value(db, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND fold = ?2"),
        putValue(db,
                 "INSERT INTO reg_values(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                 "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, "
                 "data = excluded.data"),
        removeValue(db, "DELETE FROM reg_values WHERE key = ?1 AND fold = ?2"),
        valueAt(db,
                "SELECT name, type, data FROM reg_values WHERE key = ?1 "
                "ORDER BY rowid LIMIT 1 OFFSET ?2"),
        keyStats(db,
                 "SELECT count(*), coalesce(max(length(name)), 0), "
                 "coalesce(max(length(class)), 0) FROM reg_keys WHERE parent = ?1"),
        valueStats(db,
                   "SELECT count(*), coalesce(max(length(name)), 0), "
                   "coalesce(max(length(data)), 0) FROM reg_values WHERE key = ?1") {}

  Statement begin, commit, rollback;
  Statement keyExists, key, findChild, addChild, touch, hasChildren, removeTreeValues,
      removeTreeKeys, childAt;
  Statement value, putValue, removeValue, valueAt, keyStats, valueStats;
};

RegistryStore::RegistryStore(const std::string& path, bool readOnly) {
  Open(path, readOnly);
}

void RegistryStore::Open(const std::string& path, bool readOnly) {
  int flags = 0;
  const std::string name = DatabaseName(path, readOnly, flags);
  sqlite3* db = nullptr;
  // NOMUTEX drops the connection's own lock, so two threads must not use one store at the same
  // time.
  int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite usually returns a handle even when opening fails; owning it before the check gets it
  // closed and lets Fail read its message.
  db_.reset(db);
  if (rc != SQLITE_OK) Fail(db, "cannot open " + path, rc);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // These steps write to the file, so a read-only store skips them and needs the tables to be
  // there already, or preparing the statements throws.
  if (!readOnly) {
    Exec("PRAGMA journal_mode = WAL");
    // With a WAL journal this syncs at checkpoints instead of at each commit: a power cut may lose
    // the latest commits but does not corrupt the file.
    Exec("PRAGMA synchronous = NORMAL");
    // A log checkpointed often stays small: on a full disk the machine's ballast covers it.
    Exec("PRAGMA wal_autocheckpoint = 100");
    CreateSchema();
  }
  st_ = std::make_unique<Statements>(db);
}

// Defined here because Statements is complete only in this file. Members are destroyed in reverse
// order, so the statements are finalized before the connection closes.
RegistryStore::~RegistryStore() = default;

void RegistryStore::Exec(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // The text belongs to SQLite's allocator, so it is copied and freed before the throw.
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw StoreError(std::string("registry database: ") + message, rc);
  }
}

void RegistryStore::CreateSchema() {
  // Names are code page 936 bytes, kept as blobs; fold is the upper-case form that lookups
  // and the subkey order use. Values enumerate in the order they were first set (rowid).
  Exec("BEGIN IMMEDIATE");
  try {
    // Runs at each writable open, so everything in it tolerates existing tables and rows. The ids
    // 1 to 3 must match the root constants of RegistryStore. AUTOINCREMENT never hands out a
    // deleted key's id again, so a stale KeyId cannot come to mean another key.
    Exec(
        "CREATE TABLE IF NOT EXISTS reg_keys("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " parent INTEGER NOT NULL,"
        " name BLOB NOT NULL, fold BLOB NOT NULL, class BLOB NOT NULL,"
        " written INTEGER NOT NULL,"
        " UNIQUE(parent, fold));"
        "CREATE TABLE IF NOT EXISTS reg_values("
        " key INTEGER NOT NULL,"
        " name BLOB NOT NULL, fold BLOB NOT NULL,"
        " type INTEGER NOT NULL, data BLOB NOT NULL,"
        " UNIQUE(key, fold));"
        "CREATE INDEX IF NOT EXISTS reg_values_by_key ON reg_values(key);"
        "INSERT OR IGNORE INTO reg_keys(id, parent, name, fold, class, written) VALUES"
        " (1, 0, CAST('HKEY_LOCAL_MACHINE' AS BLOB), CAST('HKEY_LOCAL_MACHINE' AS BLOB), x'', 0),"
        " (2, 0, CAST('HKEY_CURRENT_USER' AS BLOB), CAST('HKEY_CURRENT_USER' AS BLOB), x'', 0),"
        " (3, 0, CAST('HKEY_USERS' AS BLOB), CAST('HKEY_USERS' AS BLOB), x'', 0);");
    Exec("COMMIT");
  } catch (...) {
    // Called directly, since a throw from Exec would replace the exception being passed on.
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Takes the write lock at once, so waiting for other processes happens here and not halfway
// through the changes. SQLite does not nest BEGIN: a second Transaction on the same store throws.
RegistryStore::Transaction::Transaction(RegistryStore& store) : store_(store) {
  store_.st_->begin.Run();
}

RegistryStore::Transaction::~Transaction() {
  if (done_) return;
  try {
    store_.st_->rollback.Run();
  } catch (const StoreError&) {
    // Nothing more can be done; SQLite rolls back by itself when the statement failed.
  }
}

void RegistryStore::Transaction::Commit() {
  store_.st_->commit.Run();
  // Set only after COMMIT succeeded, so a failed commit is still rolled back by the destructor.
  done_ = true;
}

bool RegistryStore::KeyExists(KeyId id) {
  Statement& s = st_->keyExists;
  bool found = s.Bind(1, id).Step();
  s.Reset();
  return found;
}

std::optional<KeyRecord> RegistryStore::Key(KeyId id) {
  Statement& s = st_->key;
  std::optional<KeyRecord> record;
  if (s.Bind(1, id).Step())
    record = KeyRecord{s.Int(0), s.Int(1), s.Blob(2), s.Blob(3), static_cast<ULONGLONG>(s.Int(4))};
  s.Reset();
  return record;
}

// Expects the folded form: "SOFTWARE" finds a key created as "Software", while "Software" itself
// finds nothing. The unique (parent, fold) pair allows one row at most.
std::optional<KeyId> RegistryStore::FindChild(KeyId parent, const std::string& foldedName) {
  Statement& s = st_->findChild;
  std::optional<KeyId> id;
  if (s.Bind(1, parent).BindBlob(2, foldedName).Step()) id = s.Int(0);
  s.Reset();
  return id;
}

// A sibling whose name differs only in case breaks the unique constraint and throws, so look with
// FindChild first. The parent's existence is not checked, nor is its write time updated.
KeyId RegistryStore::AddChild(KeyId parent, const std::string& name, const std::string& className,
                              ULONGLONG now) {
  st_->addChild.Bind(1, parent)
      .BindBlob(2, name)
      .BindBlob(3, FoldedKey(name))
      .BindBlob(4, className)
      .Bind(5, static_cast<std::int64_t>(now))
      .Run();
  // The rowid is the key's id, and SQLite tracks it per connection, so inserts by other processes
  // do not disturb it.
  return sqlite3_last_insert_rowid(db_.get());
}

void RegistryStore::Touch(KeyId id, ULONGLONG now) {
  st_->touch.Bind(1, id).Bind(2, static_cast<std::int64_t>(now)).Run();
}

bool RegistryStore::HasChildren(KeyId id) {
  Statement& s = st_->hasChildren;
  bool found = s.Bind(1, id).Step();
  s.Reset();
  return found;
}

// Values go first because their query finds the subtree through reg_keys; with the keys gone, the
// values of the descendants would stay behind. Run it inside a Transaction so that both deletions
// take effect together.
void RegistryStore::RemoveTree(KeyId id) {
  st_->removeTreeValues.Bind(1, id).Run();
  st_->removeTreeKeys.Bind(1, id).Run();
}

// The index is a zero-based position in fold order at the time of the call; an empty result marks
// the end of the enumeration.
std::optional<KeyRecord> RegistryStore::ChildAt(KeyId parent, DWORD index) {
  Statement& s = st_->childAt;
  std::optional<KeyRecord> record;
  if (s.Bind(1, parent).Bind(2, index).Step())
    record = KeyRecord{s.Int(0), s.Int(1), s.Blob(2), s.Blob(3), static_cast<ULONGLONG>(s.Int(4))};
  s.Reset();
  return record;
}

std::optional<ValueRecord> RegistryStore::Value(KeyId key, const std::string& foldedName) {
  Statement& s = st_->value;
  std::optional<ValueRecord> record;
  if (s.Bind(1, key).BindBlob(2, foldedName).Step())
    record = ValueRecord{s.Blob(0), static_cast<DWORD>(s.Int(1)), s.Blob(2)};
  s.Reset();
  return record;
}

void RegistryStore::PutValue(KeyId key, const std::string& name, DWORD type,
                             const std::string& data) {
  st_->putValue.Bind(1, key)
      .BindBlob(2, name)
      .BindBlob(3, FoldedKey(name))
      .Bind(4, type)
      .BindBlob(5, data)
      .Run();
}

bool RegistryStore::RemoveValue(KeyId key, const std::string& foldedName) {
  st_->removeValue.Bind(1, key).BindBlob(2, foldedName).Run();
  // Counts the rows of this connection's latest change, so no other change may come between.
  return sqlite3_changes(db_.get()) > 0;
}

// Removing a value moves the later ones down: after index 0 is deleted, the former index 1 is
// found at 0.
std::optional<ValueRecord> RegistryStore::ValueAt(KeyId key, DWORD index) {
  Statement& s = st_->valueAt;
  std::optional<ValueRecord> record;
  if (s.Bind(1, key).Bind(2, index).Step())
    record = ValueRecord{s.Blob(0), static_cast<DWORD>(s.Int(1)), s.Blob(2)};
  s.Reset();
  return record;
}

// The aggregate queries return a row even for a key with nothing below it, with the maxima turned
// from NULL into 0. Lengths are in bytes, without a terminating zero.
KeyStats RegistryStore::Stats(KeyId key) {
  KeyStats stats;
  Statement& k = st_->keyStats;
  if (k.Bind(1, key).Step()) {
    stats.subKeys = static_cast<DWORD>(k.Int(0));
    stats.maxSubKeyLen = static_cast<DWORD>(k.Int(1));
    stats.maxClassLen = static_cast<DWORD>(k.Int(2));
  }
  k.Reset();
  Statement& v = st_->valueStats;
  if (v.Bind(1, key).Step()) {
    stats.values = static_cast<DWORD>(v.Int(0));
    stats.maxValueNameLen = static_cast<DWORD>(v.Int(1));
    stats.maxValueLen = static_cast<DWORD>(v.Int(2));
  }
  v.Reset();
  return stats;
}

}  // namespace win::regdb
