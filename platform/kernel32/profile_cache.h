// The parsed INI files the profile functions keep between calls, keyed by host path and
// checked on every use against the file's size, modification time (nanoseconds) and inode,
// so that a change made by another process is seen at the next call.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/kernel32/inifile.h"

namespace win {

// The parsed text of the host file: the one kept from an earlier call while the file is
// unchanged, else the bytes that readBytes reads, parsed (and kept when that is safe, see
// the source). Null when readBytes fails; its last error then stands. An empty host path
// (a file the cache cannot watch) is always read.
std::shared_ptr<const IniText> LoadIniCached(const std::string& hostPath,
                                             const std::function<bool(std::string*)>& readBytes);

// Drops every kept file; called whenever this process writes an INI file (cheaper than
// finding out which host file the write went to, and writes are rare beside reads).
void ForgetKeptIni();

}  // namespace win
