// Reads what a description names on the host: files' bytes and times, and text files in the
// encodings of textfile.h.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "programs/mksetup/jsonvalues.h"

namespace mksetup {

// What reading entries and texts needs.
struct TEntryContext {
  std::string BaseDir;                        // relative "source" paths start here
  win::FILETIME DefaultTime;                  // time stamp of files made from inline text or bytes
  std::vector<std::string>* Notes = nullptr;  // what was assumed (a text file read as GBK)
};

// A path of the description: relative paths start at baseDir.
std::string HostPath(const std::string& baseDir, const std::string& path);

// A text: inline UTF-8, or {"file": PATH, "encoding": "utf-8" | "gbk"} (relative to
// context.BaseDir), read as textfile.h says: code page 936 with CR LF line ends. A note on an
// assumed encoding goes to context.Notes.
std::string ReadTextSource(const TNode& node, const TEntryContext& context);

// The host file's bytes; raises Exception naming the file when it cannot be read.
std::string ReadHostFile(const std::string& path);
// Raises Exception naming the file unless it is a file this program can read.
void CheckHostFile(const std::string& path);
// The host file's modification time as a local-time FILETIME.
win::FILETIME HostFileTime(const std::string& path);

}  // namespace mksetup
