// The file state kept in a database (state/files.db, SQLite), for drives whose host file
// system holds no user extended attributes, and the rows of machines made before attributes
// lived with the files. Writes are gathered and committed together at the end of the caller's
// locked action; a commit that finds the disk full gives back the machine's ballast and is
// tried once more, so that forgetting a deleted file never needs free space.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace win {

class FileDatabase {
 public:
  struct Row {
    std::string key;
    std::optional<DWORD> attributes;
    std::optional<std::int64_t> creation;
  };

  // Nothing is opened until the first use; a read-only database is opened without writing.
  FileDatabase(std::string path, std::string stateDir, bool readOnly);
  ~FileDatabase();
  FileDatabase(const FileDatabase&) = delete;
  FileDatabase& operator=(const FileDatabase&) = delete;

  // Whether the database file exists (reads of a missing one find nothing, without making it).
  bool Exists() const;
  std::optional<Row> Find(const std::string& key);
  std::vector<Row> All();

  // Changes, written at the next Commit (at once when no action is gathering).
  void SetAttributes(const std::string& key, DWORD attributes);
  void SetCreation(const std::string& key, std::int64_t filetime);
  void Forget(const std::string& key);  // the path and everything below it
  void Drop(const std::string& key);    // the path's own row only
  void Rename(const std::string& from, const std::string& to);

  // Gathering: changes between Gather and Commit go in one transaction; Discard drops them.
  void Gather() { ++gathering_; }
  void Commit();
  void Discard();

 private:
  void Open();
  void OpenOnce();
  void Exec(const std::string& sql);
  sqlite3_stmt* Prepared(const std::string& sql);
  void Change(std::function<void()> change);
  void Write();  // one transaction of the gathered changes; throws FileStateError

  std::string path_, stateDir_;
  bool readOnly_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
  std::vector<std::function<void()>> changes_;
  int gathering_ = 0;
};

}  // namespace win
