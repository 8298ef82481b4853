#include "platform/machine/filetable.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform/base/fileconst.h"
#include "platform/host/filesystem.h"

namespace win {

namespace {

// One use of a prepared statement of the table's cache: reset when the use ends.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("files.db: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  std::int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  bool IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_;
};

// The paths below a path are those from "path/" up to, not including, "path0" ('0' follows
// '/'), compared byte by byte: a range the index serves, the same for every path bound.
std::string BelowFrom(const std::string& key) {
  return key + "/";
}
std::string BelowTo(const std::string& key) {
  return key + "0";
}

}  // namespace

namespace {
std::string FolderOf(const std::string& path) {
  std::string dir = path.substr(0, path.rfind('/'));
  host::MakeFolder(dir);
  return dir;
}
}  // namespace

FileTable::FileTable(const std::string& dbPath, const std::string& machineRoot)
    : root_(machineRoot), opens_(FolderOf(dbPath) + "/openfiles") {
  if (sqlite3_open_v2(dbPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + dbPath + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 30000);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  Exec(
      "CREATE TABLE IF NOT EXISTS attributes(path TEXT PRIMARY KEY, attributes INTEGER, "
      "creation INTEGER);"
      "DROP TABLE IF EXISTS opens;");  // open files were kept here before state/openfiles
}

FileTable::~FileTable() {
  for (auto& [sql, stmt] : statements_)
    sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* FileTable::Prepared(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error(std::string("files.db: ") + sqlite3_errmsg(db_));
  statements_.emplace(sql, stmt);
  return stmt;
}

void FileTable::Exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "error";
    sqlite3_free(err);
    throw std::runtime_error("files.db: " + msg);
  }
}

std::string FileTable::Key(const std::string& hostPath) const {
  if (hostPath.compare(0, root_.size() + 1, root_ + "/") == 0)
    return hostPath.substr(root_.size() + 1);
  return hostPath;
}

void FileTable::Locked(const std::function<void()>& action) {
  opens_.Lock();
  ++depth_;
  try {
    action();
    if (depth_ == 1 && writing_) {
      writing_ = false;
      Statement(Prepared("COMMIT")).Step();
    }
  } catch (...) {
    if (depth_ == 1 && writing_) {
      writing_ = false;
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    --depth_;
    opens_.Unlock();
    throw;
  }
  --depth_;
  opens_.Unlock();
}

void FileTable::Writing() {
  if (depth_ == 0 || writing_) return;
  Statement(Prepared("BEGIN IMMEDIATE")).Step();
  writing_ = true;
}

std::optional<DWORD> FileTable::Attributes(const std::string& key) {
  Statement s(Prepared("SELECT attributes FROM attributes WHERE path=?1"));
  s.Bind(1, key);
  if (s.Step() && !s.IsNull(0)) return static_cast<DWORD>(s.Int(0));
  return std::nullopt;
}

void FileTable::SetAttributes(const std::string& key, DWORD attributes) {
  Writing();
  Statement s(
      Prepared("INSERT INTO attributes(path, attributes) VALUES(?1, ?2) "
               "ON CONFLICT(path) DO UPDATE SET attributes=excluded.attributes"));
  s.Bind(1, key).Bind(2, static_cast<std::int64_t>(attributes)).Step();
}

std::optional<std::int64_t> FileTable::Creation(const std::string& key) {
  Statement s(Prepared("SELECT creation FROM attributes WHERE path=?1"));
  s.Bind(1, key);
  if (s.Step() && !s.IsNull(0)) return s.Int(0);
  return std::nullopt;
}

void FileTable::SetCreation(const std::string& key, std::int64_t filetime) {
  Writing();
  Statement s(
      Prepared("INSERT INTO attributes(path, creation) VALUES(?1, ?2) "
               "ON CONFLICT(path) DO UPDATE SET creation=excluded.creation"));
  s.Bind(1, key).Bind(2, filetime).Step();
}

void FileTable::Forget(const std::string& key) {
  Writing();
  Statement s(Prepared("DELETE FROM attributes WHERE path=?1 OR (path>=?2 AND path<?3)"));
  s.Bind(1, key).Bind(2, BelowFrom(key)).Bind(3, BelowTo(key)).Step();
}

void FileTable::Rename(const std::string& from, const std::string& to) {
  Locked([&] {
    Forget(to);
    Statement s(
        Prepared("UPDATE attributes SET path=?3 || substr(path, ?4) WHERE path=?1 OR (path>=?2 AND "
                 "path<?5)"));
    s.Bind(1, from).Bind(2, BelowFrom(from)).Bind(3, to).Bind(5, BelowTo(from));
    s.Bind(4, static_cast<std::int64_t>(from.size() + 1)).Step();
    opens_.Rename(from, to);
  });
}

std::int64_t FileTable::Acquire(const std::string& key, DWORD access, DWORD share) {
  return opens_.Acquire(key, access, share);
}

void FileTable::Release(std::int64_t id) {
  opens_.Release(id);
}

bool FileTable::AnyOpenBelow(const std::string& key) {
  return opens_.AnyOpenBelow(key);
}

}  // namespace win
