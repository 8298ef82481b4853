// winsim hold: keeps a file of a machine open with chosen share modes until its standard
// input ends, so that tests can check share modes across processes. Prints "held" once open.
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"
#include "platform/machine/machine.h"
#include "programs/winsim/commands.h"

namespace {

struct THoldOptions {
  std::string dir, path;
  std::vector<std::string> shares;
  bool write = false;
};

// The share letters are checked before the machine is opened, so a wrong letter is reported
// without touching it.
int RunHold(const THoldOptions& o) {
  win::DWORD share = 0;
  win::DWORD access = o.write ? win::GENERIC_READ | win::GENERIC_WRITE : win::GENERIC_READ;
  // Letters from repeated options add up: "--share rw --share d" equals "--share rwd". Without the
  // option share stays 0, which in Win32 terms lets nobody else open the file.
  for (const std::string& letters : o.shares) {
    for (char c : letters) {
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
  // CreateFileA takes no machine argument, so the current machine must be set before it is called.
  win::SetCurrentMachine(win::Machine::Open(o.dir));
  win::HANDLE h =
      win::CreateFileA(win::Utf8ToAnsi(o.path), access, share, nullptr, win::OPEN_EXISTING, 0, 0);
  if (h == win::INVALID_HANDLE_VALUE) {
    // Fetched at once, before another call can replace the last error.
    const win::DWORD error = win::GetLastError();
    // "error N" on stdout stays: tests that hold files read it.
    std::cout << "error " << error << std::endl;
    throw std::runtime_error("cannot open " + o.path + ": " +
                             win::AnsiToUtf8(win::SystemErrorText(error)) + " (error " +
                             std::to_string(error) + ")");
  }
  // endl flushes, so a process reading through a pipe sees the line before this one blocks on its
  // input.
  std::cout << "held" << std::endl;
  std::string line;
  // The lines themselves are ignored; only the end of input matters. Closing the pipe is thus how
  // a test releases the file.
  while (std::getline(std::cin, line)) {
  }
  win::CloseHandle(h);
  return 0;
}

}  // namespace

void AddHoldCommand(CLI::App& winsim, TRunCommand& run) {
  // Shared with the callback, because parsing fills the options after this function returns.
  auto o = std::make_shared<THoldOptions>();
  CLI::App* c = cli::AddCommand(winsim, "hold", "keep a file open until stdin ends (tests)");
  c->add_option("DIR", o->dir, "the machine directory")->type_name("")->required();
  c->add_option("PATH", o->path, "the file's Windows path")->type_name("")->required();
  c->add_option("--share", o->shares, "what others may do meanwhile: letters r, w, d")
      ->type_name("rwd");
  c->add_flag("--write", o->write, "open it for writing too");
  RunsAs(*c, run, [o] { return RunHold(*o); });
}
