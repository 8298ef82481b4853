// winsim reboot DIR: what the next start of Windows does, printed line by line. Exits 1
// when a step failed (its line says why).
#include <iostream>
#include <memory>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/winsim/restart_reboot.h"
#include "programs/winsim/commands.h"

namespace {

int RunReboot(const std::string& dir) {
  win::SetCurrentMachine(win::Machine::Open(dir));
  // Asked before CarryOutRestart, so that a refusal comes before the first step has run.
  win::CurrentMachine().RequireWritable();
  // The whole restart is carried out before the first line is printed.
  const auto log = win::CarryOutRestart();
  int failed = 0;
  for (const std::string& line : log) {
    std::cout << win::AnsiToUtf8(line) << "\n";
    // A failed step is known only by this marker inside its line. The search uses the line as
    // logged, before its conversion to UTF-8, and counts a line once however often the marker
    // occurs.
    if (line.find(win::kRestartStepFailed) != std::string::npos) ++failed;
  }
  if (log.empty()) std::cout << "nothing to do\n";
  // The summary goes to stderr, so stdout holds just the step lines.
  if (failed) {
    std::cerr << "winsim reboot: " << failed << (failed == 1 ? " step" : " steps")
              << " failed (see the lines marked \"" << win::kRestartStepFailed << "\")\n";
    return 1;
  }
  return 0;
}

}  // namespace

void AddRebootCommand(CLI::App& winsim, TRunCommand& run) {
  auto dir = std::make_shared<std::string>();
  CLI::App* c =
      cli::AddCommand(winsim, "reboot", "carry out pending renames, WININIT.INI, a restart");
  c->add_option("DIR", *dir, "the machine directory")->type_name("")->required();
  RunsAs(*c, run, [dir] { return RunReboot(*dir); });
}
