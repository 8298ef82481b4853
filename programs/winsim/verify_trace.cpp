/*
 * Names the package entry behind a left item by matching the item against the parsed dump.
 * ParseDumpEntries cuts the dump into entries with their fields, and TraceLeftover then tries the
 * kinds of item in a fixed order: registry, machine state, the uninstaller's own files, and last
 * the entries that name paths. Registry items are matched by root and key, paths by their tails,
 * because the dump shows constants such as {app} and not their values. A filled Exception is what
 * keeps an item from being counted as a leftover.
 */
#include "programs/winsim/verify_trace.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A section's heading of the dump: "Files (12 entries)", letters, a blank and a parenthesis
// that begins with a number and ends the line. Sets section to its name.
bool IsSectionHeader(const std::string& line, std::string& section) {
  std::size_t i = 0;
  while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i])))
    ++i;
  // When the letters reach the end of the line, compare at that offset is still valid and reports
  // a difference, so line[i + 2] is not read.
  if (i == 0 || line.compare(i, 2, " (") != 0 || i + 2 >= line.size() ||
      !std::isdigit(static_cast<unsigned char>(line[i + 2])) || line.back() != ')')
    return false;
  section = line.substr(0, i);
  return true;
}

// The NAME=VALUE fields of an entry's line; a value is a quoted text (kept as written, its
// backslash escapes included) or the characters up to the next blank.
void ReadFields(const std::string& line, std::map<std::string, std::string>& fields) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (!IsNameChar(line[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && IsNameChar(line[end]))
      ++end;
    // A word is a field only when "=" and a non-blank follow directly. This also guarantees that
    // line[end + 1] exists for the code below.
    if (end + 1 >= line.size() || line[end] != '=' || IsBlank(line[end + 1])) {
      i = end + 1;
      continue;
    }
    const std::string name = line.substr(i, end - i);
    std::size_t at = end + 1;
    if (line[at] == '"') {
      std::size_t k = at + 1;
      // A backslash takes the next character with it, so an escaped quote does not end the value:
      // "a\"b" is read as a\"b.
      while (k < line.size() && line[k] != '"')
        k += (line[k] == '\\' && k + 1 < line.size()) ? 2 : 1;
      if (k < line.size()) {
        fields[name] = line.substr(at + 1, k - at - 1);
        i = k + 1;
        continue;
      }
    }
    // A value whose quote is never closed also ends up here and is read to the next blank, its
    // opening quote included.
    std::size_t stop = at;
    while (stop < line.size() && !IsBlank(line[stop]))
      ++stop;
    fields[name] = line.substr(at, stop - at);
    i = stop;
  }
}

// ASCII letters without case, as Windows compares names; other bytes as they are.
std::string Folded(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An empty tail matches nothing; otherwise an entry without a DestName or DirName would claim
// every path.
bool EndsWith(const std::string& s, const std::string& tail) {
  return !tail.empty() && s.size() >= tail.size() &&
         Folded(s.substr(s.size() - tail.size())) == Folded(tail);
}

// The part of an entry's path after its leading constant ("{app}\a\b" -> "\a\b").
std::string AfterConstant(const std::string& path) {
  if (!path.empty() && path[0] == '{') {
    const std::size_t close = path.find('}');
    if (close != std::string::npos) return path.substr(close + 1);
  }
  // The added backslash makes the tail begin at a whole name: "\A.TXT" does not fit "C:\BA.TXT".
  return "\\" + path;
}

bool HasFlag(const TPackageEntry& e, const std::string& flag) {
  auto it = e.Fields.find("Flags");
  if (it == e.Fields.end()) return false;
  std::istringstream in(it->second);
  std::string f;
  // Flags are compared as whole names between the bars, so a flag that merely contains the wanted
  // name does not match.
  while (std::getline(in, f, '|'))
    if (f == flag) return true;
  return false;
}

const char* const kHiveNames[][2] = {
    {"HKEY_CLASSES_ROOT\\", "HKEY_CLASSES_ROOT"},
    {"HKEY_CURRENT_USER\\", "HKEY_CURRENT_USER"},
    {"HKEY_LOCAL_MACHINE\\", "HKEY_LOCAL_MACHINE"},
    {"HKEY_USERS\\", "HKEY_USERS"},
};

// "[HKEY_LOCAL_MACHINE\Software\X] "V"" -> root, subkey, value name (or none).
bool SplitRegistryItem(const std::string& item, std::string& root, std::string& subkey,
                       std::string& value, bool& isValue) {
  if (item.empty() || item[0] != '[') return false;
  const std::size_t close = item.find("]");
  const std::string key = item.substr(1, close - 1);
  isValue = close + 1 < item.size();
  // Skips the bracket, the blank and the opening quote, and drops the closing one: `[K] "V"` has
  // its bracket at 2 and a size of 7, so one character, V, is taken from offset 5.
  value = isValue ? item.substr(close + 3, item.size() - close - 4) : "";
  for (const auto& hive : kHiveNames) {
    const std::string prefix = hive[0];
    // The prefix ends in a backslash so that a longer root name cannot match; the bare root is
    // tested on its own and gets an empty subkey.
    if (key.compare(0, prefix.size(), prefix) == 0 || key == hive[1]) {
      root = hive[1];
      subkey = key.size() > prefix.size() ? key.substr(prefix.size()) : "";
      // The classes root is a view of HKLM\Software\Classes.
      const std::string classes = "software\\classes\\";
      // "HKEY_LOCAL_MACHINE\Software\Classes\.abc" thus becomes HKEY_CLASSES_ROOT with ".abc", the
      // form in which an entry for the classes root names it. The case is folded for the test
      // alone, and the subkey keeps its own.
      if (root == "HKEY_LOCAL_MACHINE" && Folded(subkey).compare(0, classes.size(), classes) == 0) {
        root = "HKEY_CLASSES_ROOT";
        subkey = subkey.substr(classes.size());
      }
      return true;
    }
  }
  return false;
}

// An exact match returns at once, even after a parent was noted, so a key on the way to an entry
// is the second choice. No result here has an exception, which means that a left key or value
// counts as a leftover.
TTrace TraceRegistry(const std::string& root, const std::string& subkey, const std::string& value,
                     bool isValue, const std::vector<TPackageEntry>& entries) {
  const TPackageEntry* parentOf = nullptr;
  for (const TPackageEntry& e : entries) {
    if (e.Section != "registry") continue;
    auto rootField = e.Fields.find("RootKey");
    if (rootField == e.Fields.end() || rootField->second != root) continue;
    const std::string entryKey = Folded(e.Fields.count("SubKey") ? e.Fields.at("SubKey") : "");
    const std::string entryValue = e.Fields.count("ValueName") ? e.Fields.at("ValueName") : "";
    // For a key any entry on it will do, whatever its value name; for a value the name has to
    // match as well.
    if (entryKey == Folded(subkey) && (!isValue || entryValue == value)) return {e.Name(), ""};
    // The added backslash limits this to true parents: "software\a" leads to "software\a\b" but
    // not to "software\ab".
    if (!isValue && entryKey.compare(0, Folded(subkey).size() + 1, Folded(subkey) + "\\") == 0 &&
        !parentOf)
      parentOf = &e;
  }
  if (parentOf) return {"a key on the way to " + parentOf->Name(), ""};
  return {"no registry entry of the package names it", ""};
}

}  // namespace

std::vector<TPackageEntry> ParseDumpEntries(const std::string& dump) {
  std::vector<TPackageEntry> out;
  std::istringstream in(dump);
  std::string line, section;
  int index = 0;
  while (std::getline(in, line)) {
    if (IsSectionHeader(line, section)) {
      // The index starts again in each section and advances only for entries, so skipped lines do
      // not shift the numbers that Name shows.
      index = 0;
      continue;
    }
    // An entry is indented by exactly two blanks; deeper lines and anything before the first
    // heading are passed over.
    if (section.empty() || line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
      continue;
    if (line[2] == '|') continue;  // a text's line
    TPackageEntry e;
    e.Section = section;
    e.Index = index++;
    e.Text = line.substr(2);
    ReadFields(line, e.Fields);
    out.push_back(std::move(e));
  }
  return out;
}

TTrace TraceLeftover(const std::string& item, const std::vector<TPackageEntry>& entries,
                     const std::vector<std::string>& ownFiles) {
  std::string root, subkey, value;
  bool isValue = false;
  if (SplitRegistryItem(item, root, subkey, value, isValue))
    return TraceRegistry(root, subkey, value, isValue, entries);
  if (item.rfind("state: ", 0) == 0) return {"the machine's state, no entry", ""};

  // These come before the entries, so that a package entry with the same tail cannot take away
  // their exception.
  for (const std::string& own : ownFiles) {
    if (Folded(own) == Folded(item))
      return {"the uninstaller's own file", "the uninstaller's own file"};
    // The item's closing backslash keeps the prefix test to whole folder names: "C:\APP\" holds
    // "C:\APP\U.DAT" but not "C:\APP2\U.DAT".
    if (!item.empty() && item.back() == '\\' && Folded(own).rfind(Folded(item), 0) == 0)
      return {"holds the uninstaller's own files", "the uninstaller's own files"};
  }
  const bool folder = !item.empty() && item.back() == '\\';
  const std::string path = folder ? item.substr(0, item.size() - 1) : item;
  // The first entry that fits wins, in the order of the dump. "{app}\bin\a.txt" fits
  // "C:\X\BIN\A.TXT" by its tail "\bin\a.txt".
  for (const TPackageEntry& e : entries) {
    auto pathOf = [&](const char* name) {
      auto it = e.Fields.find(name);
      return it == e.Fields.end() ? std::string() : AfterConstant(it->second);
    };
    if (e.Section == "files" && !folder && EndsWith(path, pathOf("DestName")))
      return {e.Name(),
              HasFlag(e, "fxKeepAtUninstall") ? "kept at uninstall (fxKeepAtUninstall)" : ""};
    if (e.Section == "dirs" && folder && EndsWith(path, pathOf("DirName")))
      return {e.Name(),
              HasFlag(e, "dxKeepAtUninstall") ? "kept at uninstall (dxKeepAtUninstall)" : ""};
    if (e.Section == "icons" && !folder &&
        (EndsWith(path, pathOf("IconName") + ".lnk") ||
         EndsWith(path, pathOf("IconName") + ".pif")))
      return {e.Name(),
              HasFlag(e, "ixKeepAtUninstall") ? "kept at uninstall (ixKeepAtUninstall)" : ""};
    if (e.Section == "ini" && !folder) {
      // An entry without an IniFile field is taken to write WIN.INI.
      const std::string file = e.Fields.count("IniFile") ? pathOf("IniFile") : "\\WIN.INI";
      if (EndsWith(path, file)) return {e.Name(), ""};
    }
  }
  // Reached only when no dirs entry named the folder, so an explicit entry goes before this
  // general answer.
  if (folder) return {"a folder that holds what was left in it", ""};
  // No link to these programs can be proved from the dump, so all run entries are listed as
  // candidates.
  std::string runs;
  for (const TPackageEntry& e : entries)
    if (e.Section == "run") runs += (runs.empty() ? "" : "; ") + e.Name();
  if (!runs.empty())
    return {"no file entry makes it: written by a program the package runs? " + runs, ""};
  return {"no entry of the package makes it", ""};
}
