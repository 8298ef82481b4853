// winsim hold: keeps a file of a machine open with chosen share modes until its standard
// input ends, so that tests can check share modes across processes. Prints "held" once open.
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"
#include "platform/machine/machine.h"
#include "programs/winsim/commands.h"

int RunHoldCommand(const Args& args) {
  if (args.size() < 2) throw EUsage("expected DIR PATH");
  win::SetCurrentMachine(win::Machine::Open(args[0]));
  win::DWORD share = 0;
  win::DWORD access = win::GENERIC_READ;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--write") {
      access |= win::GENERIC_WRITE;
      continue;
    }
    if (args[i] != "--share" || i + 1 >= args.size()) throw EUsage("unknown argument " + args[i]);
    for (char c : args[++i]) {
      if (c == 'r')
        share |= win::FILE_SHARE_READ;
      else if (c == 'w')
        share |= win::FILE_SHARE_WRITE;
      else if (c == 'd')
        share |= win::FILE_SHARE_DELETE;
      else
        throw EUsage(std::string("unknown share letter ") + c + " (r, w or d)");
    }
  }
  win::HANDLE h =
      win::CreateFileA(win::Utf8ToAnsi(args[1]), access, share, nullptr, win::OPEN_EXISTING, 0, 0);
  if (h == win::INVALID_HANDLE_VALUE) {
    const win::DWORD error = win::GetLastError();
    // "error N" on stdout stays: tests that hold files read it.
    std::cout << "error " << error << std::endl;
    throw std::runtime_error("cannot open " + args[1] + ": " +
                             win::AnsiToUtf8(win::SystemErrorText(error)) + " (error " +
                             std::to_string(error) + ")");
  }
  std::cout << "held" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  win::CloseHandle(h);
  return 0;
}
