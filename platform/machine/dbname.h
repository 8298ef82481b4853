// How the machine's SQLite databases are opened on a machine that cannot be written.
#pragma once

#include <string>

namespace win {

// The name and open flags of a database: read-write (created when missing) on a writable
// machine; on a read-only one read as it stands, without a log or lock file to make
// ("immutable"), unless a log with content lies beside it, which SQLite then reads too.
std::string DatabaseName(const std::string& path, bool readOnly, int& flags, bool create = true);

}  // namespace win
