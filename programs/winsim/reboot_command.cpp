// winsim reboot DIR: what the next start of Windows does, printed line by line.
#include <iostream>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/winsim/restart_reboot.h"
#include "programs/winsim/commands.h"

int RunRebootCommand(const Args& args) {
  if (args.size() != 1) throw std::runtime_error("usage: winsim reboot DIR");
  win::SetCurrentMachine(win::Machine::Open(args[0]));
  const auto log = win::CarryOutRestart();
  for (const std::string& line : log)
    std::cout << win::AnsiToUtf8(line) << "\n";
  if (log.empty()) std::cout << "nothing to do\n";
  return 0;
}
