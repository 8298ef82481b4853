#include "platform/machine/filetable.h"

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "platform/base/fileconst.h"
#include "platform/host/filesystem.h"
#include "platform/host/process.h"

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

bool Conflicts(DWORD heldAccess, DWORD heldShare, DWORD access, DWORD share) {
  // An open without data access (attributes only) takes no part in sharing.
  const DWORD data = GENERIC_READ | GENERIC_WRITE | DELETE;
  if (!(heldAccess & data) || !(access & data)) return false;
  auto clash = [](DWORD acc, DWORD shr) {
    return ((acc & GENERIC_READ) && !(shr & FILE_SHARE_READ)) ||
           ((acc & GENERIC_WRITE) && !(shr & FILE_SHARE_WRITE)) ||
           ((acc & DELETE) && !(shr & FILE_SHARE_DELETE));
  };
  return clash(access, heldShare) || clash(heldAccess, share);
}

}  // namespace

FileTable::FileTable(const std::string& dbPath, const std::string& machineRoot)
    : root_(machineRoot) {
  std::string dir = dbPath.substr(0, dbPath.rfind('/'));
  host::MakeFolder(dir);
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
      "CREATE TABLE IF NOT EXISTS opens(id INTEGER PRIMARY KEY, path TEXT NOT NULL, "
      "pid INTEGER NOT NULL, started INTEGER NOT NULL, access INTEGER NOT NULL, "
      "share INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS opens_path ON opens(path);");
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
  if (depth_ > 0) {
    action();
    return;
  }
  Statement(Prepared("BEGIN IMMEDIATE")).Step();
  ++depth_;
  try {
    action();
  } catch (...) {
    --depth_;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  --depth_;
  Statement(Prepared("COMMIT")).Step();
}

std::optional<DWORD> FileTable::Attributes(const std::string& key) {
  Statement s(Prepared("SELECT attributes FROM attributes WHERE path=?1"));
  s.Bind(1, key);
  if (s.Step() && !s.IsNull(0)) return static_cast<DWORD>(s.Int(0));
  return std::nullopt;
}

void FileTable::SetAttributes(const std::string& key, DWORD attributes) {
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
  Statement s(
      Prepared("INSERT INTO attributes(path, creation) VALUES(?1, ?2) "
               "ON CONFLICT(path) DO UPDATE SET creation=excluded.creation"));
  s.Bind(1, key).Bind(2, filetime).Step();
}

void FileTable::Forget(const std::string& key) {
  Statement s(Prepared("DELETE FROM attributes WHERE path=?1 OR (path>=?2 AND path<?3)"));
  s.Bind(1, key).Bind(2, BelowFrom(key)).Bind(3, BelowTo(key)).Step();
}

void FileTable::Rename(const std::string& from, const std::string& to) {
  Locked([&] {
    Forget(to);
    for (const char* table : {"attributes", "opens"}) {
      std::string sql = std::string("UPDATE ") + table +
                        " SET path=?3 || substr(path, ?4) WHERE path=?1 OR (path>=?2 AND path<?5)";
      Statement s(Prepared(sql.c_str()));
      s.Bind(1, from).Bind(2, BelowFrom(from)).Bind(3, to).Bind(5, BelowTo(from));
      s.Bind(4, static_cast<std::int64_t>(from.size() + 1)).Step();
    }
  });
}

bool FileTable::Alive(std::int64_t pid, std::int64_t started) {
  if (pid == host::ProcessId()) return true;
  if (!host::ProcessExists(static_cast<long>(pid))) return false;
  return host::ProcessStartTime(static_cast<long>(pid)) == started;
}

std::int64_t FileTable::Acquire(const std::string& key, DWORD access, DWORD share) {
  std::int64_t id = 0;
  Locked([&] {
    std::vector<std::int64_t> stale;
    {
      Statement s(Prepared("SELECT id, pid, started, access, share FROM opens WHERE path=?1"));
      s.Bind(1, key);
      while (s.Step()) {
        if (!Alive(s.Int(1), s.Int(2))) {
          stale.push_back(s.Int(0));
          continue;
        }
        if (Conflicts(static_cast<DWORD>(s.Int(3)), static_cast<DWORD>(s.Int(4)), access, share))
          return;
      }
    }
    for (auto old : stale)
      Release(old);
    static long ownPid = 0;
    static std::int64_t started = 0;
    if (ownPid != host::ProcessId()) {  // computed again in a forked child
      ownPid = host::ProcessId();
      started = host::ProcessStartTime(ownPid);
    }
    Statement s(
        Prepared("INSERT INTO opens(path, pid, started, access, share) VALUES(?1,?2,?3,?4,?5)"));
    s.Bind(1, key).Bind(2, static_cast<std::int64_t>(ownPid)).Bind(3, started);
    s.Bind(4, static_cast<std::int64_t>(access)).Bind(5, static_cast<std::int64_t>(share)).Step();
    id = sqlite3_last_insert_rowid(db_);
  });
  return id;
}

void FileTable::Release(std::int64_t id) {
  Statement s(Prepared("DELETE FROM opens WHERE id=?1"));
  s.Bind(1, id).Step();
}

void FileTable::Reassign(std::int64_t id, const std::string& key) {
  Statement s(Prepared("UPDATE opens SET path=?2 WHERE id=?1"));
  s.Bind(1, id).Bind(2, key).Step();
}

bool FileTable::AnyOpenBelow(const std::string& key) {
  Statement s(Prepared("SELECT pid, started FROM opens WHERE path>=?1 AND path<?2"));
  s.Bind(1, BelowFrom(key)).Bind(2, BelowTo(key));
  while (s.Step())
    if (Alive(s.Int(0), s.Int(1))) return true;
  return false;
}

}  // namespace win
