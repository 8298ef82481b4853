#include "platform/progman/progman_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/names.h"
#include "platform/machine/machine.h"
#include "platform/machine/statefile.h"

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
  if (item.x && item.y) j["position"] = {*item.x, *item.y};
  return j;
}

ProgmanItem ItemFromJson(const json& j) {
  ProgmanItem item;
  item.name = Utf8ToAnsi(j.at("name").get<std::string>());
  item.command = Utf8ToAnsi(j.at("command").get<std::string>());
  item.iconPath = Utf8ToAnsi(j.value("icon", std::string()));
  item.iconIndex = j.value("iconIndex", 0);
  item.directory = Utf8ToAnsi(j.value("directory", std::string()));
  item.hotkey = j.value("hotkey", 0);
  item.minimize = j.value("minimize", false);
  if (j.contains("position")) {
    item.x = j.at("position").at(0).get<int>();
    item.y = j.at("position").at(1).get<int>();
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

bool LoadProgmanGroups(ProgmanGroups& groups) {
  groups.clear();
  std::string text;
  if (host::ReadFile(ProgmanStatePath(), text) != 0) return !host::Exists(ProgmanStatePath());
  try {
    const json j = json::parse(text);
    for (const json& g : j.at("groups")) {
      ProgmanGroup group;
      group.name = Utf8ToAnsi(g.at("name").get<std::string>());
      group.file = Utf8ToAnsi(g.at("file").get<std::string>());
      for (const json& item : g.at("items"))
        group.items.push_back(ItemFromJson(item));
      groups.push_back(std::move(group));
    }
  } catch (const json::exception&) {
    groups.clear();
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
  return RewriteStateFile(ProgmanStatePath(),
                          groups.empty() ? std::string() : json{{"groups", list}}.dump(2) + "\n");
}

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
  if (group.file.empty() || FileTaken(groups, group.file))
    group.file = NewGroupFileName(groups, name);
  auto at = std::upper_bound(
      groups.begin(), groups.end(), group,
      [](const ProgmanGroup& a, const ProgmanGroup& b) { return NameLess(a.name, b.name); });
  return *groups.insert(at, std::move(group));
}

}  // namespace win
