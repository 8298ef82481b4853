/*
 * Carries out Program Manager command texts and answers requests about its groups, for DDE
 * conversations that each remember a current group. A text is parsed whole before anything is
 * done; then, under the state lock, the groups are loaded, an Executor runs the commands in order,
 * and changed groups are saved. Groups are read from the state file again for every text and
 * request, so a conversation keeps only names and an index between transactions, never pointers.
 */
#include "platform/progman/progman.h"

#include <strings.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/base/charwalk.h"
#include "platform/kernel32/names.h"
#include "platform/machine/machine.h"
#include "platform/machine/statefile.h"
#include "platform/progman/progman_parse.h"
#include "platform/progman/progman_store.h"
#include "platform/user32/dde.h"
#include "platform/user32/ddeserver.h"

namespace win {

namespace {

using Args = std::vector<std::string>;

// A whole number, optionally signed; an empty text is no number.
bool ParseNumber(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The range takes signed and unsigned 16-bit numbers alike: "-1" and "65535" pass, "65536"
  // fails, and so does "12a", where strtol stops at the letter. On failure value keeps what it
  // had.
  if (*end != '\0' || v < -32768 || v > 65535) return false;
  value = static_cast<int>(v);
  return true;
}

// An optional numeric argument: absent or empty keeps the default.
bool OptionalNumber(const Args& args, std::size_t i, int& value) {
  return i >= args.size() || args[i].empty() || ParseNumber(args[i], value);
}

// The item name Program Manager gives a command line when AddItem names none: the program's
// file name without its extension.
std::string NameFromCommand(const std::string& command) {
  std::string program;
  if (!command.empty() && command[0] == '"') {
    // Without a closing quote find gives npos, and the huge length makes substr take the rest of
    // the text.
    program = command.substr(1, command.find('"', 1) - 1);
  } else {
    program = command.substr(0, command.find(' '));
  }
  // The second byte of a code page 936 character can be 0x5C, the backslash, so a bytewise search
  // could cut a character in two.
  program = program.substr(FindLastCharOf936(program, "\\:/") + 1);
  const std::size_t dot = program.rfind('.');
  return dot == std::string::npos || dot == 0 ? program : program.substr(0, dot);
}

// Runs commands on groups and a conversation that the caller owns. Each command makes all its
// checks before it changes either, so one that returns false leaves both as they were.
class Executor {
 public:
  Executor(ProgmanGroups& groups, ProgmanConversation& conversation)
      : groups_(groups), conv_(conversation) {}

  bool Changed() const { return changed_; }

  bool Run(const ProgmanCommand& c) {
    const char* n = c.name.c_str();
    if (!strcasecmp(n, "CreateGroup")) return CreateGroup(c.args);
    if (!strcasecmp(n, "ShowGroup")) return ShowGroup(c.args);
    if (!strcasecmp(n, "AddItem")) return AddItem(c.args);
    if (!strcasecmp(n, "ReplaceItem")) return ReplaceItem(c.args);
    if (!strcasecmp(n, "DeleteItem")) return DeleteItem(c.args);
    if (!strcasecmp(n, "DeleteGroup")) return DeleteGroup(c.args);
    return false;
  }

 private:
  // CreateGroup(name[, group file]): an existing group is only made current.
  bool CreateGroup(const Args& a) {
    if (a.empty() || a.size() > 2 || a[0].empty()) return false;
    ProgmanGroup* g = FindProgmanGroup(groups_, a[0]);
    if (!g) {
      g = &AddProgmanGroup(groups_, a[0], a.size() > 1 ? a[1] : std::string());
      changed_ = true;
    }
    // Keeps the group's own spelling: CreateGroup(tools) with "Tools" present stores "Tools".
    conv_.group = g->name;
    return true;
  }

  // ShowGroup(name, show command[, common group flag]).
  bool ShowGroup(const Args& a) {
    // Both numbers are only checked, not kept. Showing a group changes the conversation alone, so
    // changed_ stays as it is.
    int show = 0, common = 0;
    if (a.size() < 2 || a.size() > 3 || !ParseNumber(a[1], show) || show < 1 || show > 10 ||
        !OptionalNumber(a, 2, common))
      return false;
    ProgmanGroup* g = FindProgmanGroup(groups_, a[0]);
    if (!g) return false;
    conv_.group = g->name;
    return true;
  }

  // AddItem(command line[, name[, icon path[, icon index[, x, y[, directory[, hotkey[,
  // minimize]]]]]]]) into the current group.
  bool AddItem(const Args& a) {
    ProgmanGroup* g = Current();
    if (!g || a.empty() || a.size() > 9 || a[0].empty()) return false;
    ProgmanItem item;
    item.command = a[0];
    item.name = a.size() > 1 && !a[1].empty() ? a[1] : NameFromCommand(a[0]);
    if (a.size() > 2) item.iconPath = a[2];
    int x = -1, y = -1, minimize = 0;
    if (!OptionalNumber(a, 3, item.iconIndex) || !OptionalNumber(a, 4, x) ||
        !OptionalNumber(a, 5, y) || !OptionalNumber(a, 7, item.hotkey) ||
        !OptionalNumber(a, 8, minimize))
      return false;
    // Whether a position was given is read from the arguments, not from x and y, so an explicit -1
    // is stored as a real coordinate.
    const bool hasX = a.size() > 4 && !a[4].empty(), hasY = a.size() > 5 && !a[5].empty();
    if (hasX != hasY) return false;  // a position needs both coordinates
    if (hasX) item.x = x, item.y = y;
    if (a.size() > 6) item.directory = a[6];
    item.minimize = minimize != 0;
    auto at = g->items.end();
    // With items A, B, C, ReplaceItem(B) leaves place 1, and the next AddItem(X) gives A, X, C. An
    // AddItem into another group appends there and leaves the place waiting.
    if (conv_.replacePending && NamesEqual(conv_.replaceGroup, g->name)) {
      // The groups may have been changed by another conversation since ReplaceItem, so the
      // remembered place can lie beyond the end.
      at = g->items.begin() + std::min(conv_.replaceAt, g->items.size());
      conv_.replacePending = false;
    }
    g->items.insert(at, std::move(item));
    changed_ = true;
    return true;
  }

  // ReplaceItem(name): deletes the item and keeps its place for the next AddItem.
  bool ReplaceItem(const Args& a) {
    ProgmanGroup* g = Current();
    std::size_t index = 0;
    if (!g || a.size() != 1 || !FindItem(*g, a[0], index)) return false;
    g->items.erase(g->items.begin() + index);
    // A second ReplaceItem before any AddItem overwrites the first place; only one is remembered.
    conv_.replaceGroup = g->name;
    conv_.replaceAt = index;
    conv_.replacePending = true;
    changed_ = true;
    return true;
  }

  bool DeleteItem(const Args& a) {
    ProgmanGroup* g = Current();
    std::size_t index = 0;
    if (!g || a.size() != 1 || !FindItem(*g, a[0], index)) return false;
    g->items.erase(g->items.begin() + index);
    // Removing an item before the waiting place moves that place down. From A, B, C, D,
    // ReplaceItem(C) leaves place 2; DeleteItem(A) then makes it 1, still between B and D.
    if (conv_.replacePending && NamesEqual(conv_.replaceGroup, g->name) && index < conv_.replaceAt)
      --conv_.replaceAt;
    changed_ = true;
    return true;
  }

  // DeleteGroup(name[, common group flag]): the group goes with its items.
  bool DeleteGroup(const Args& a) {
    int common = 0;
    if (a.empty() || a.size() > 2 || !OptionalNumber(a, 1, common)) return false;
    ProgmanGroup* g = FindProgmanGroup(groups_, a[0]);
    if (!g) return false;
    if (NamesEqual(conv_.group, g->name)) conv_.group.clear();
    // Otherwise a new group of the same name would inherit the place.
    if (NamesEqual(conv_.replaceGroup, g->name)) conv_.replacePending = false;
    // Has to follow the comparisons above: g points into the vector, and erasing moves the later
    // groups down over it.
    groups_.erase(groups_.begin() + (g - groups_.data()));
    changed_ = true;
    return true;
  }

  // Looks the group up by name each time, because inserting or erasing groups invalidates pointers
  // to them. Null when no group is current or the remembered one no longer exists.
  ProgmanGroup* Current() {
    return conv_.group.empty() ? nullptr : FindProgmanGroup(groups_, conv_.group);
  }

  // Finds the first item of that name; index is a valid position only when the result is true.
  static bool FindItem(const ProgmanGroup& g, const std::string& name, std::size_t& index) {
    for (index = 0; index < g.items.size(); ++index)
      if (NamesEqual(g.items[index].name, name)) return true;
    return false;
  }

  ProgmanGroups& groups_;
  ProgmanConversation& conv_;
  bool changed_ = false;
};

// Holds the state of one connection, so a group shown by one execute transaction is still current
// in the next.
class ProgmanServerConversation : public DdeServerConversation {
 public:
  UINT Execute(const std::string& command) override {
    return ProgmanExecute(conversation_, command);
  }
  bool Request(const std::string& item, std::string& reply) override {
    return ProgmanRequest(item, reply);
  }

 private:
  ProgmanConversation conversation_;
};

bool ProgmanRuns() {
  return HasCurrentMachine() && CurrentMachine().ProgramManagerRuns();
}

// How long Program Manager takes to answer (the profile's "ddeDelayMs").
long ProgmanDelayMs() {
  if (!HasCurrentMachine()) return 0;
  const auto& profile = CurrentMachine().Profile();
  auto it = profile.find("ddeDelayMs");
  // A delay that is absent or not an integer counts as 0.
  return it != profile.end() && it->is_number_integer() ? it->get<long>() : 0;
}

// A position left to Program Manager gives two empty fields: "Tool","C:\T\t.exe",C:\T,,,,0,0,0 has
// no icon path, x or y.
std::string ItemLine(const ProgmanItem& item) {
  auto number = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); };
  return "\"" + item.name + "\",\"" + item.command + "\"," + item.directory + "," + item.iconPath +
         "," + number(item.x) + "," + number(item.y) + "," + std::to_string(item.iconIndex) + "," +
         std::to_string(item.hotkey) + "," + (item.minimize ? "1" : "0") + "\r\n";
}

}  // namespace

UINT ProgmanExecute(ProgmanConversation& conversation, const std::string& text) {
  std::vector<ProgmanCommand> commands;
  if (!ParseProgmanCommands(text, commands)) return DMLERR_NOTPROCESSED;
  // Held from loading to saving, so that a change by another process in between is not
  // overwritten.
  StateLock lock;
  ProgmanGroups groups;
  if (!lock.Held() || !LoadProgmanGroups(groups)) return DMLERR_NOTPROCESSED;
  // The conversation changes only together with the groups it refers to.
  ProgmanConversation work = conversation;
  Executor executor(groups, work);
  bool allDone = true;
  for (const ProgmanCommand& c : commands) {
    if (!executor.Run(c)) {
      allDone = false;
      break;
    }
  }
  // Commands done before a failing one are saved too: [CreateGroup(A)][Foo()] leaves A created and
  // current, yet returns DMLERR_NOTPROCESSED. If saving fails, the caller's conversation stays
  // unchanged.
  if (executor.Changed() && !SaveProgmanGroups(groups)) return DMLERR_NOTPROCESSED;
  conversation = work;
  return allDone ? DMLERR_NO_ERROR : DMLERR_NOTPROCESSED;
}

bool ProgmanRequest(const std::string& item, std::string& reply) {
  reply.clear();
  ProgmanGroups groups;
  if (!LoadProgmanGroups(groups)) return false;
  // Tested before the group names, so a group called "GROUPS" cannot be asked for by name.
  if (!strcasecmp(item.c_str(), "GROUPS")) {
    for (const ProgmanGroup& g : groups)
      reply += g.name + "\r\n";
    return true;
  }
  const ProgmanGroup* g = FindProgmanGroup(groups, item);
  if (!g) return false;
  reply = "\"" + g->name + "\"," + g->file + "," + std::to_string(g->items.size()) + "\r\n";
  for (const ProgmanItem& i : g->items)
    reply += ItemLine(i);
  return true;
}

void RegisterProgmanServer() {
  DdeServer server;
  server.service = "PROGMAN";
  server.topic = "PROGMAN";
  // Functions are handed over instead of values, so the machine's profile is read when they are
  // called, not at registration.
  server.running = ProgmanRuns;
  server.answerDelayMs = ProgmanDelayMs;
  server.connect = [] { return std::make_unique<ProgmanServerConversation>(); };
  RegisterDdeServer(std::move(server));
}

}  // namespace win
