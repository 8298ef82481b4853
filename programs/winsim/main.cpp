// winsim: creates and inspects emulated Windows machines. Exit codes, for every command:
// 0 everything asked for was done, 1 an operation failed, 2 the command line was misused.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "programs/winsim/commands.h"
#include "programs/winsim/reg_command.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const Args&);
  const char* summary;
};

const Command kCommands[] = {
    {"new", RunNewCommand,
     "new DIR [--profile win95|win98|nt351|nt4|win2000] [--no-admin] [--user NAME] [--english]\n"
     "      [--drive X:TYPE:HOSTDIR[:LABEL]]... [--share \\\\SERVER\\SHARE=HOSTDIR]...\n"
     "      [--free X:BYTES]...            make a new machine"},
    {"info", RunInfoCommand, "info DIR                         show the profile and the drives"},
    {"snapshot", RunSnapshotCommand,
     "snapshot DIR                     print the machine's state as canonical text"},
    {"log", RunLogCommand, "log DIR                          print the machine's event logs"},
    {"insert", RunInsertCommand,
     "insert DIR X: HOSTDIR            put a medium (a host folder) into a removable drive"},
    {"eject", RunEjectCommand, "eject DIR X:                     take the medium out"},
    {"reboot", RunRebootCommand,
     "reboot DIR                       carry out pending renames, WININIT.INI, a restart"},
    {"progman", RunProgmanCommand, "progman DIR                      Program Manager groups"},
    {"programs", RunProgramsCommand,
     "programs DIR                     the installed programs (Add/Remove Programs)"},
    {"recover", RunRecoverCommand,
     "recover DIR                      roll back an installation that was interrupted"},
    {"uninstall", RunUninstallCommand,
     "uninstall DIR PATH-OF-LOG        replay an uninstall log file in uninstall mode\n"
     "  uninstall DIR --program KEY      uninstall a program that winsim programs lists"},
    {"hold", RunHoldCommand,
     "hold DIR PATH [--share r|w|d]... [--write]\n"
     "                                   keep a file open until stdin ends (tests)"},
};

void Usage(std::ostream& out) {
  out << "usage: winsim COMMAND ARGS...\n\ncommands:\n";
  for (const auto& c : kCommands)
    out << "  " << c.summary << "\n";
  out << "  reg ...                          registry commands (winsim reg --help)\n";
  out << "\nA machine is a directory; see docs/machine.md.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
      !std::strcmp(argv[1], "help")) {
    Usage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  std::string name = argv[1];
  Args args(argv + 2, argv + argc);
  if (name == "reg") return RunRegCommand(args);
  for (const auto& c : kCommands) {
    if (name != c.name) continue;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << "usage: winsim " << c.summary << "\n";
      return 0;
    }
    try {
      return c.run(args);
    } catch (const EUsage& e) {
      std::cerr << "winsim " << name << ": " << e.what() << "\nusage: winsim " << c.summary << "\n";
      return 2;
    } catch (const std::exception& e) {
      std::cerr << "winsim " << name << ": " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "winsim: unknown command \"" << name << "\"\n";
  Usage(std::cerr);
  return 2;
}
