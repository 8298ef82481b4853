// Program Manager's groups and items as the machine keeps them in state/progman.json, with a
// lock that makes a read-modify-write safe between processes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win {

// Texts are code page 936 in memory, UTF-8 in the file.
struct ProgmanItem {
  std::string name;
  std::string command;
  std::string iconPath;
  int iconIndex = 0;
  std::optional<int> x, y;  // none: placed by Program Manager
  std::string directory;
  int hotkey = 0;
  bool minimize = false;
};

struct ProgmanGroup {
  std::string name;
  std::string file;  // the group file name, such as "MAIN.GRP"
  std::vector<ProgmanItem> items;
};

// The groups, kept in name order (as NameLess orders them) so that the file is canonical.
using ProgmanGroups = std::vector<ProgmanGroup>;

// The file of the current machine.
std::string ProgmanStatePath();

// Reads the groups; no file means no groups. A file that cannot be read or understood (not
// JSON, a field of the wrong kind, a number beyond int) throws std::runtime_error naming the
// file and the field.
ProgmanGroups ReadProgmanGroups();
// The same, returning false (groups empty) where ReadProgmanGroups throws: such a file is
// never overwritten by a change.
bool LoadProgmanGroups(ProgmanGroups& groups);
// Writes the groups atomically (a new file renamed over the old); with no groups the file is
// removed, so a machine without groups has none. Returns false when it cannot be written.
bool SaveProgmanGroups(const ProgmanGroups& groups);

// The group of that name (compared without regard to case), or null.
ProgmanGroup* FindProgmanGroup(ProgmanGroups& groups, const std::string& name);
// Adds a group in its place in name order. Its group file is the last component of file when
// that is given and not yet taken, else a name made from the group name.
ProgmanGroup& AddProgmanGroup(ProgmanGroups& groups, const std::string& name,
                              const std::string& file = std::string());

}  // namespace win
