/*
 * Chooses how a database is opened; the read-only names are "file:" URIs, so they work only
 * together with the SQLITE_OPEN_URI flag set beside them.
 */
#include "platform/machine/dbname.h"

#include <sqlite3.h>

#include "platform/host/filesystem.h"

namespace win {

std::string DatabaseName(const std::string& path, bool readOnly, int& flags, bool create) {
  if (!readOnly) {
    flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    return path;
  }
  flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  host::FileStatus log;
  if (host::Status(path + "-wal", log) == 0 && log.size > 0) return "file:" + path;
  return "file:" + path + "?immutable=1";
}

}  // namespace win
