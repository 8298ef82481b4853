// winsim progman: the machine's Program Manager groups and their items, readably.
#include <iostream>
#include <memory>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/progman/progman_store.h"
#include "programs/winsim/commands.h"

namespace {

void PrintField(const char* label, const std::string& value) {
  // Empty fields are dropped here, so callers can pass any text without testing it first.
  if (!value.empty()) std::cout << "    " << label << value << "\n";
}

void PrintItem(const win::ProgmanItem& item) {
  std::cout << "  " << win::AnsiToUtf8(item.name) << "\n";
  PrintField("command    ", win::AnsiToUtf8(item.command));
  PrintField("directory  ", win::AnsiToUtf8(item.directory));
  // The index is shown only with a path: path A.ICO and index 2 print as "A.ICO,2".
  if (!item.iconPath.empty())
    PrintField("icon       ",
               win::AnsiToUtf8(item.iconPath) + "," + std::to_string(item.iconIndex));
  // This tests whether both coordinates are present, not their values, so a position of 0,0 is
  // still printed.
  if (item.x && item.y)
    PrintField("position   ", std::to_string(*item.x) + "," + std::to_string(*item.y));
  if (item.hotkey != 0) PrintField("hotkey     ", std::to_string(item.hotkey));
  if (item.minimize) PrintField("run        ", "minimized");
}

int RunProgman(const std::string& dir) {
  // ReadProgmanGroups takes no machine argument, so the machine has to be made current first.
  win::SetCurrentMachine(win::Machine::Open(dir));
  const win::ProgmanGroups groups = win::ReadProgmanGroups();
  // Only a note: the groups are listed all the same and the exit code stays 0.
  if (!win::CurrentMachine().ProgramManagerRuns())
    std::cout << "(Program Manager is not running on this machine)\n";
  if (groups.empty()) std::cout << "no program groups\n";
  for (const win::ProgmanGroup& g : groups) {
    std::cout << win::AnsiToUtf8(g.name) << " (" << win::AnsiToUtf8(g.file) << "), "
              << g.items.size() << (g.items.size() == 1 ? " item" : " items") << "\n";
    for (const win::ProgmanItem& item : g.items)
      PrintItem(item);
  }
  return 0;
}

}  // namespace

void AddProgmanCommand(CLI::App& winsim, TRunCommand& run) {
  // The option writes into this string during parsing, after this function has returned; the
  // shared pointer copied into the lambda keeps it alive until RunProgman reads it.
  auto dir = std::make_shared<std::string>();
  CLI::App* c = cli::AddCommand(winsim, "progman", "Program Manager groups");
  c->add_option("DIR", *dir, "the machine directory")->type_name("")->required();
  RunsAs(*c, run, [dir] { return RunProgman(*dir); });
}
