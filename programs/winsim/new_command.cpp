// winsim new: makes a machine directory.
#include <unistd.h>

#include <cctype>
#include <iostream>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/winsim/machine_create.h"
#include "programs/winsim/commands.h"

namespace {

std::string Value(const Args& args, size_t& i) {
  if (i + 1 >= args.size()) throw std::runtime_error(args[i] + " needs a value");
  return args[++i];
}

}  // namespace

int RunNewCommand(const Args& args) {
  win::MachineOptions options;
  std::string dir;
  std::vector<std::pair<char, unsigned long long>> free;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--profile") {
      options.profile = Value(args, i);
    } else if (a == "--no-admin") {
      options.admin = false;
    } else if (a == "--user") {
      options.user = Value(args, i);
    } else if (a == "--english") {
      options.english = true;
    } else if (a == "--drive") {
      options.drives.push_back(win::ParseDriveOption(Value(args, i)));
    } else if (a == "--share") {
      std::string driveOption = Value(args, i);
      size_t eq = driveOption.find('=');
      if (driveOption.compare(0, 2, "\\\\") != 0 || eq == std::string::npos)
        throw std::runtime_error("--share " + driveOption + ": expected \\\\SERVER\\SHARE=HOSTDIR");
      win::Share s;
      s.unc = win::Utf8ToAnsi(driveOption.substr(0, eq));
      s.host = driveOption.substr(eq + 1);
      if (!s.host.empty() && s.host[0] != '/') {
        char buffer[4096];
        s.host = std::string(getcwd(buffer, sizeof buffer)) + "/" + s.host;
      }
      options.shares.push_back(s);
    } else if (a == "--free") {
      std::string driveOption = Value(args, i);
      if (driveOption.size() < 3 || driveOption[1] != ':')
        throw std::runtime_error("--free " + driveOption + ": expected X:BYTES");
      free.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(driveOption[0]))),
                        std::stoull(driveOption.substr(2)));
    } else if (!a.empty() && a[0] == '-') {
      throw std::runtime_error("unknown option " + a);
    } else if (dir.empty()) {
      dir = a;
    } else {
      throw std::runtime_error("one machine directory only");
    }
  }
  if (dir.empty()) throw std::runtime_error("no machine directory given");
  auto machine = win::CreateMachine(dir, options);
  if (!free.empty()) {
    for (const auto& [letter, bytes] : free) {
      win::Drive* d = machine->FindDrive(letter);
      if (!d) throw std::runtime_error(std::string("--free: no drive ") + letter + ":");
      d->freeBytes = bytes;
    }
    machine->SaveDrives();
  }
  std::cout << "made " << options.profile << " machine " << machine->Root() << "\n";
  return 0;
}
