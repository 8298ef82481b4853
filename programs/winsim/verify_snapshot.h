// winsim verify's view of two machine snapshots (winsim snapshot's text): every file,
// folder, registry key, registry value and state line as an item, and what differs.
#pragma once

#include <map>
#include <string>
#include <vector>

// Item -> what is compared of it: a file or folder by its path ("C:\A\B.TXT", folders end in "\"),
// a registry key as "[HKEY_...\Key]", a value as "[HKEY_...\Key] "name"", a state line as "state:
// ...".
std::map<std::string, std::string> SnapshotItems(const std::string& snapshot);

struct TSnapshotDifference {
  std::string Item;
  std::string Change;  // "left" (new), "changed", "removed"
  std::string Text;    // the line as it stands now (or stood, when removed)
};

// What the second snapshot has that the first has not, what it changed and what it lost. A
// file written again with the same bytes and attributes (only its time is new) is unchanged.
std::vector<TSnapshotDifference> CompareSnapshots(const std::string& before,
                                                  const std::string& after);
