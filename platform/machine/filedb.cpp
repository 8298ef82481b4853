/*
 * Keeps attributes and creation times by path in one SQLite table. Reads run at once through
 * cached prepared statements; changes are stored as functions and run later by Write, in a single
 * transaction. Gather and Commit calls nest through a counter, and only the outermost Commit
 * writes. The connection opens at the first statement. When opening or writing fails in a way a
 * full disk can explain, the ballast is released and the work is tried once more. Failures reach
 * the caller as FileStateError with a Win32 code.
 */
#include "platform/machine/filedb.h"

#include <sqlite3.h>

#include <utility>

#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/machine/ballast.h"
#include "platform/machine/dbname.h"
#include "platform/machine/filestate_error.h"

namespace win {

namespace {

// The low byte of a result code is its primary code: the extended SQLITE_IOERR_WRITE, 778, gives
// 10, which is SQLITE_IOERR. Masking lets one case cover all the extended forms of a code.
DWORD ErrorOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_SHARING_VIOLATION;
    default:  // SQLITE_IOERR among others
      return ERROR_WRITE_FAULT;
  }
}

// A failure that a full disk can cause: no room for a page, or none for the log and lock
// files SQLite makes (those report an I/O error).
bool MayBeFull(const FileStateError& e) {
  return e.Code() == ERROR_DISK_FULL || e.Code() == ERROR_WRITE_FAULT;
}

[[noreturn]] void Fail(sqlite3* db, int rc) {
  throw FileStateError(std::string("files.db: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                       ErrorOf(rc));
}

// One use of a prepared statement of the cache: reset when the use ends.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  // The statement stays in the cache, so it must be left ready for its next user. A SELECT that
  // was not stepped to its end would also hold its read transaction open without the reset.
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporaries such as
    // BelowFrom(key), and in Rename these are gone before Step runs.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(sqlite3_db_handle(stmt_), rc);
  }
  std::int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  bool IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string Text(int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                : std::string();
  }

 private:
  sqlite3_stmt* stmt_;
};

// The paths below a path are those from "path/" up to, not including, "path0" ('0' follows
// '/'), compared byte by byte: a range the index serves, the same for every path bound.
std::string BelowFrom(const std::string& key) {
  // For "c/a" the range runs from "c/a/" up to "c/a0": it holds "c/a/x" but neither "c/a.txt" ('.'
  // sorts before '/') nor "c/ab".
  return key + "/";
}
std::string BelowTo(const std::string& key) {
  return key + "0";
}

// Expects attributes in column 0 and creation in column 1, the order both SELECTs use. A NULL
// column stays unset, because a row may have been made by setting only one of the two.
FileDatabase::Row RowOf(Statement& s, std::string key) {
  FileDatabase::Row row;
  row.key = std::move(key);
  if (!s.IsNull(0)) row.attributes = static_cast<DWORD>(s.Int(0));
  if (!s.IsNull(1)) row.creation = s.Int(1);
  return row;
}

}  // namespace

FileDatabase::FileDatabase(std::string path, std::string stateDir, bool readOnly)
    : path_(std::move(path)), stateDir_(std::move(stateDir)), readOnly_(readOnly) {}

FileDatabase::~FileDatabase() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones.
  for (auto& [sql, stmt] : statements_)
    sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

bool FileDatabase::Exists() const {
  return db_ != nullptr || host::Exists(path_);
}

void FileDatabase::Open() {
  if (db_) return;
  try {
    OpenOnce();
  } catch (const FileStateError& e) {
    // OpenOnce sets db_ before its set-up statements run, so a failure there leaves a
    // half-prepared connection. It is closed and cleared, or the next Open would take it for a
    // finished one.
    sqlite3_close(db_);
    db_ = nullptr;
    if (readOnly_ || !MayBeFull(e) || !ReleaseBallast(stateDir_)) throw;
    OpenOnce();  // the ballast made room for the log and lock files
  }
}

void FileDatabase::OpenOnce() {
  if (!readOnly_) host::MakeFolder(stateDir_);
  int flags = 0;
  const std::string name = DatabaseName(path_, readOnly_, flags);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. The message is read from it
    // before it is closed; a null one means there was no memory for it.
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw FileStateError("cannot open " + path_ + ": " + msg, ErrorOf(rc));
  }
  db_ = db;
  // Set before the statements below, so that they too wait up to 30 seconds for another process's
  // lock instead of failing at once.
  sqlite3_busy_timeout(db_, 30000);
  if (readOnly_) return;
  KeepBallast(stateDir_);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  // A small log that is checkpointed often stays within what the ballast gives back.
  Exec("PRAGMA wal_autocheckpoint=100");
  // Cuts the log file back to 1 MiB after a checkpoint, half of the 2 MiB that kBallastBytes
  // reserves.
  Exec("PRAGMA journal_size_limit=1048576");
  Exec(
      "CREATE TABLE IF NOT EXISTS attributes(path TEXT PRIMARY KEY, attributes INTEGER, "
      "creation INTEGER);"
      "DROP TABLE IF EXISTS opens;");  // open files were kept here before state/openfiles
}

void FileDatabase::Exec(const std::string& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // The text belongs to SQLite, so it is copied before sqlite3_free releases it.
    const std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw FileStateError("files.db: " + msg, ErrorOf(rc));
  }
}

// Returns the cached statement for this exact SQL text, preparing it at first use. It opens the
// database, and on a writable machine that creates the file, so methods that must not create it
// check Exists first.
sqlite3_stmt* FileDatabase::Prepared(const std::string& sql) {
  Open();
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  const int rc =
      sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) Fail(db_, rc);
  statements_.emplace(sql, stmt);
  return stmt;
}

std::optional<FileDatabase::Row> FileDatabase::Find(const std::string& key) {
  if (!Exists()) return std::nullopt;
  Statement s(Prepared("SELECT attributes, creation FROM attributes WHERE path=?1"));
  s.Bind(1, key);
  if (!s.Step()) return std::nullopt;
  return RowOf(s, key);
}

std::vector<FileDatabase::Row> FileDatabase::All() {
  std::vector<Row> rows;
  if (!Exists()) return rows;
  Statement s(Prepared("SELECT attributes, creation, path FROM attributes ORDER BY path"));
  // The rows are all copied out before returning, so the caller may change the table while going
  // through them.
  while (s.Step())
    rows.push_back(RowOf(s, s.Text(2)));
  return rows;
}

void FileDatabase::SetAttributes(const std::string& key, DWORD attributes) {
  // The key and value are captured by copy because the change may run long after this call
  // returns, and twice if Write retries. The upsert touches only its own column, so a creation
  // time already in the row survives.
  Change([this, key, attributes] {
    Statement(Prepared("INSERT INTO attributes(path, attributes) VALUES(?1, ?2) "
                       "ON CONFLICT(path) DO UPDATE SET attributes=excluded.attributes"))
        .Bind(1, key)
        .Bind(2, static_cast<std::int64_t>(attributes))
        .Step();
  });
}

void FileDatabase::SetCreation(const std::string& key, std::int64_t filetime) {
  Change([this, key, filetime] {
    Statement(Prepared("INSERT INTO attributes(path, creation) VALUES(?1, ?2) "
                       "ON CONFLICT(path) DO UPDATE SET creation=excluded.creation"))
        .Bind(1, key)
        .Bind(2, filetime)
        .Step();
  });
}

void FileDatabase::Forget(const std::string& key) {
  if (!Exists()) return;  // nothing was ever kept here
  Change([this, key] {
    Statement(Prepared("DELETE FROM attributes WHERE path=?1 OR (path>=?2 AND path<?3)"))
        .Bind(1, key)
        .Bind(2, BelowFrom(key))
        .Bind(3, BelowTo(key))
        .Step();
  });
}

// Has no Exists check of its own, so calling it without a database file would create one; the
// caller checks first.
void FileDatabase::Drop(const std::string& key) {
  Change([this, key] {
    Statement(Prepared("DELETE FROM attributes WHERE path=?1")).Bind(1, key).Step();
  });
}

void FileDatabase::Rename(const std::string& from, const std::string& to) {
  if (!Exists()) return;
  // Rows at the target must go first: path is the primary key, and the UPDATE below would fail on
  // a path that is already there.
  Forget(to);
  Change([this, from, to] {
    Statement s(
        Prepared("UPDATE attributes SET path=?3 || substr(path, ?4) WHERE path=?1 OR (path>=?2 "
                 "AND path<?5)"));
    s.Bind(1, from).Bind(2, BelowFrom(from)).Bind(3, to).Bind(5, BelowTo(from));
    s.Bind(4, static_cast<std::int64_t>(from.size() + 1)).Step();
  });
}

void FileDatabase::Change(std::function<void()> change) {
  if (readOnly_) throw FileStateError(path_ + ": the machine is read-only", ERROR_ACCESS_DENIED);
  changes_.push_back(std::move(change));
  // Outside any Gather the change is its own transaction and is written before this returns.
  if (gathering_ == 0) Write();
}

// With two Gathers open, the first Commit lowers the counter from 2 to 1 and writes nothing; the
// second brings it to 0 and writes everything gathered.
void FileDatabase::Commit() {
  if (gathering_ > 0 && --gathering_ > 0) return;
  Write();
}

void FileDatabase::Discard() {
  if (gathering_ > 0 && --gathering_ > 0) return;
  changes_.clear();
}

void FileDatabase::Write() {
  if (changes_.empty()) return;
  std::vector<std::function<void()>> changes;
  // Taking the list out first means that changes which fail are dropped with this call and do not
  // turn up again in a later Commit.
  changes.swap(changes_);
  for (int attempt = 0;; ++attempt) {
    try {
      // IMMEDIATE takes the write lock at the start, so waiting for another process happens here
      // and not halfway through the changes.
      Statement(Prepared("BEGIN IMMEDIATE")).Step();
      for (const auto& change : changes)
        change();
      Statement(Prepared("COMMIT")).Step();
      return;
    } catch (const FileStateError& e) {
      // SQLite may already have rolled back by itself, as it can on a full disk; autocommit is off
      // only while a transaction is still open. db_ is null when the opening itself failed.
      if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      // A full disk: the reserve makes room for the log, and the same changes go again.
      if (!MayBeFull(e) || attempt > 0 || !ReleaseBallast(stateDir_)) throw;
    }
  }
}

}  // namespace win
