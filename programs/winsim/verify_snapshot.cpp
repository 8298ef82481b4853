/*
 * Turns each snapshot's text into a map from item to compared text, then finds the differences by
 * looking up each map's items in the other. Scan carries the current section and registry key from
 * line to line, so a value takes its key from the last bracketed line above it. A second map keeps
 * the full lines: the comparison ignores a file's time, yet the report still shows it.
 */
#include "programs/winsim/verify_snapshot.h"

#include <sstream>

namespace {

// A file's line without its last-write time (the two fields before the hash).
std::string WithoutTime(const std::string& line) {
  const std::size_t hash = line.rfind(' ');
  const std::size_t time = hash == std::string::npos ? hash : line.rfind(' ', hash - 1);
  const std::size_t date = time == std::string::npos ? time : line.rfind(' ', time - 1);
  if (date == std::string::npos) return line;
  // The offset hash is that of the blank before the last field, so the blank stays: "P A 5 D T H"
  // becomes "P A 5 H".
  return line.substr(0, date) + line.substr(hash);
}

void Scan(const std::string& snapshot, std::map<std::string, std::string>& items,
          std::map<std::string, std::string>* lines) {
  std::istringstream in(snapshot);
  std::string line, section, key;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      section = line.substr(2);
      continue;
    }
    if (line.empty()) continue;
    if (section == "files") {
      // PATH\ D----, or PATH ATTRS SIZE DATE TIME SHA-256: the path may hold blanks.
      std::size_t cut = line.size();
      // Fields are cut from the right because the path may hold blanks: "C:\A B.TXT A 5 D T H"
      // loses five and leaves "C:\A B.TXT".
      const int fields = line.size() > 6 && line.compare(line.size() - 6, 6, " D----") == 0 ? 1 : 5;
      for (int i = 0; i < fields && cut != std::string::npos; ++i)
        cut = line.rfind(' ', cut - 1);
      const std::string path = cut == std::string::npos ? line : line.substr(0, cut);
      items[path] = fields == 5 ? WithoutTime(line) : line;
      if (lines) (*lines)[path] = line;
    } else if (section == "registry") {
      if (line[0] == '[') {
        key = line;
        items[key] = line;
        if (lines) (*lines)[key] = line;
      } else {
        // `  "name" = type data`: the value's name ends at the first `" = `.
        const std::size_t end = line.find("\" = ");
        // The length end - 1 runs from offset 2 through the closing quote: in `  "N" = x` end is
        // 4, which leaves the three characters `"N"`.
        const std::string item =
            key + " " + line.substr(2, end == std::string::npos ? std::string::npos : end - 1);
        items[item] = line;
        if (lines) (*lines)[item] = key + " " + line.substr(2);  // the value with its key
      }
    } else {
      // The line is its own item, so an altered state line shows up as one "left" and one
      // "removed", never as "changed".
      items["state: " + line] = line;
      if (lines) (*lines)["state: " + line] = line;
    }
  }
}

}  // namespace

std::map<std::string, std::string> SnapshotItems(const std::string& snapshot) {
  std::map<std::string, std::string> items;
  Scan(snapshot, items, nullptr);
  return items;
}

std::vector<TSnapshotDifference> CompareSnapshots(const std::string& before,
                                                  const std::string& after) {
  std::map<std::string, std::string> a, b, linesBefore, linesAfter;
  Scan(before, a, &linesBefore);
  Scan(after, b, &linesAfter);
  std::vector<TSnapshotDifference> out;
  for (const auto& [item, text] : b) {
    auto it = a.find(item);
    if (it == a.end())
      out.push_back({item, "left", linesAfter[item]});
    else if (it->second != text)
      out.push_back({item, "changed", linesAfter[item]});
  }
  for (const auto& [item, text] : a)
    if (!b.count(item)) out.push_back({item, "removed", linesBefore[item]});
  return out;
}
