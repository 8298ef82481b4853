/*
 * Converts Program Manager's groups between memory and the JSON state file, and finds and adds
 * groups in memory. Reading checks the shape of the file and reports a bad field with its group
 * and item number; saving writes the whole list again. A change is a load, an edit and a save, and
 * the caller must hold the state lock across all three.
 */
#include "platform/progman/progman_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/names.h"
#include "platform/machine/machine.h"
#include "platform/machine/statefile.h"
#include "platform/machine/statejson.h"

namespace win {

namespace {

using nlohmann::json;

json ItemToJson(const ProgmanItem& item) {
  json j = {{"name", AnsiToUtf8(item.name)},
            {"command", AnsiToUtf8(item.command)},
            {"icon", AnsiToUtf8(item.iconPath)},
            {"iconIndex", item.iconIndex},
            {"directory", AnsiToUtf8(item.directory)},
            {"hotkey", item.hotkey},
            {"minimize", item.minimize}};
  // Two numbers in braces become a JSON array. The position is left out unless both coordinates
  // are set, which ItemFromJson reads back as none.
  if (item.x && item.y) j["position"] = {*item.x, *item.y};
  return j;
}

ProgmanItem ItemFromJson(const json& j, const StatePlace& place) {
  ProgmanItem item;
  item.name = Utf8ToAnsi(StateText(j, "name", place));
  item.command = Utf8ToAnsi(StateText(j, "command", place));
  item.iconPath = Utf8ToAnsi(StateText(j, "icon", place, std::string()));
  item.iconIndex = StateInt(j, "iconIndex", place, 0);
  item.directory = Utf8ToAnsi(StateText(j, "directory", place, std::string()));
  item.hotkey = StateInt(j, "hotkey", place, 0);
  item.minimize = StateBool(j, "minimize", place, false);
  if (j.contains("position")) {
    const json& position = j.at("position");
    if (!position.is_array() || position.size() != 2)
      RefuseState(place, "\"position\" is not a list of two numbers");
    item.x = StateIntValue(position[0], "\"position\" x", place);
    item.y = StateIntValue(position[1], "\"position\" y", place);
  }
  return item;
}

bool FileTaken(const ProgmanGroups& groups, const std::string& file) {
  return std::any_of(groups.begin(), groups.end(),
                     [&](const ProgmanGroup& g) { return NamesEqual(g.file, file); });
}

// The group file name Program Manager would choose: up to eight letters and digits of the
// group name, made unique among the groups by a number at its end.
std::string NewGroupFileName(const ProgmanGroups& groups, const std::string& name) {
  // "Program Tools" gives PROGRAMT.GRP. If that is taken, the number replaces the end of the base
  // to stay within eight characters: PROGRAM1.GRP, and at ten PROGRA10.GRP. A shorter base just
  // grows, TOOLS to TOOLS1. A name without ASCII letters or digits falls back to GROUP.
  std::string base;
  for (char c : name) {
    if (base.size() == 8) break;
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
      base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (base.empty()) base = "GROUP";
  std::string file = base + ".GRP";
  for (int n = 1; FileTaken(groups, file); ++n) {
    std::string number = std::to_string(n);
    file = base.substr(0, 8 - std::min<std::size_t>(8, number.size())) + number + ".GRP";
  }
  return file;
}

}  // namespace

std::string ProgmanStatePath() {
  return CurrentMachine().StateDir() + "/progman.json";
}

ProgmanGroups ReadProgmanGroups() {
  const std::string file = ProgmanStatePath();
  std::string text;
  if (const int error = host::ReadFile(file, text)) {
    // Only a missing file means no groups. One that exists but cannot be read throws, so that it
    // is not taken for an empty list and then overwritten.
    if (!host::Exists(file)) return {};
    throw std::runtime_error(file + ": cannot be read (" + std::strerror(error) + ")");
  }
  const json j = ParseStateFile(text, file);
  if (!j.is_object() || !j.contains("groups") || !j.at("groups").is_array())
    RefuseState({file, ""}, "\"groups\" is not a list");
  ProgmanGroups groups;
  for (const json& g : j.at("groups")) {
    // Counts from 1 and works because each group is appended only after it is read: an error in
    // the third item of the second group is reported at "group 2: item 3: ".
    const StatePlace place{file, "group " + std::to_string(groups.size() + 1) + ": "};
    ProgmanGroup group;
    group.name = Utf8ToAnsi(StateText(g, "name", place));
    group.file = Utf8ToAnsi(StateText(g, "file", place));
    if (!g.contains("items") || !g.at("items").is_array())
      RefuseState(place, "\"items\" is not a list");
    for (const json& item : g.at("items")) {
      const StatePlace itemPlace{
          file, place.where + "item " + std::to_string(group.items.size() + 1) + ": "};
      group.items.push_back(ItemFromJson(item, itemPlace));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

bool LoadProgmanGroups(ProgmanGroups& groups) {
  groups.clear();
  try {
    // Assigned only when the whole file was read, so after an exception groups is still empty.
    groups = ReadProgmanGroups();
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

bool SaveProgmanGroups(const ProgmanGroups& groups) {
  json list = json::array();
  for (const ProgmanGroup& g : groups) {
    json items = json::array();
    for (const ProgmanItem& item : g.items)
      items.push_back(ItemToJson(item));
    list.push_back({{"name", AnsiToUtf8(g.name)}, {"file", AnsiToUtf8(g.file)}, {"items", items}});
  }
  // The empty text stands for no file at all. Otherwise the same groups give the same text, since
  // nlohmann::json sorts the keys of its objects and the lists keep their order.
  return RewriteStateFile(ProgmanStatePath(),
                          groups.empty() ? std::string() : json{{"groups", list}}.dump(2) + "\n");
}

// The pointer is into the vector and holds only until a group is added or erased.
ProgmanGroup* FindProgmanGroup(ProgmanGroups& groups, const std::string& name) {
  for (ProgmanGroup& g : groups)
    if (NamesEqual(g.name, name)) return &g;
  return nullptr;
}

ProgmanGroup& AddProgmanGroup(ProgmanGroups& groups, const std::string& name,
                              const std::string& file) {
  ProgmanGroup group;
  group.name = name;
  group.file = file.substr(FindLastCharOf936(file, "\\:/") + 1);
  // A file name that is already taken is dropped altogether, and the new one is made from the
  // group name.
  if (group.file.empty() || FileTaken(groups, group.file))
    group.file = NewGroupFileName(groups, name);
  // The binary search needs groups already in NameLess order. ReadProgmanGroups keeps the order of
  // the file without sorting, so each insertion has to preserve it.
  auto at = std::upper_bound(
      groups.begin(), groups.end(), group,
      [](const ProgmanGroup& a, const ProgmanGroup& b) { return NameLess(a.name, b.name); });
  return *groups.insert(at, std::move(group));
}

}  // namespace win
