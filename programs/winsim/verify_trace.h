// winsim verify: tracing what an uninstall left behind to the package entry that made it,
// with the entries as `mksetup --dump` shows them.
#pragma once

#include <map>
#include <string>
#include <vector>

struct TPackageEntry {
  std::string Section;  // "files", "dirs", "icons", "ini", "registry", "run", ...
  int Index = 0;        // its place in the section, from 0
  std::string Text;     // the dump's line of the entry
  std::map<std::string, std::string> Fields;  // Name -> value, quotes taken off
  std::string Name() const { return Section + " #" + std::to_string(Index) + ": " + Text; }
};

// The entries of mksetup --dump's text.
std::vector<TPackageEntry> ParseDumpEntries(const std::string& dump);

struct TTrace {
  std::string Entry;      // the entry that made the item, or why none is named
  std::string Exception;  // why the item may stay (the uninstaller's own files, a flag); ""
};

// Traces a left item (a path, or a registry key or value of SnapshotItems) to its entry.
// ownFiles are the uninstaller and its log, which stay by design.
TTrace TraceLeftover(const std::string& item, const std::vector<TPackageEntry>& entries,
                     const std::vector<std::string>& ownFiles);
