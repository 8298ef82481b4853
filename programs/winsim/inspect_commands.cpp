// winsim info, snapshot and log: reading a machine.
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/machine.h"
#include "platform/winsim/snapshot.h"
#include "programs/winsim/commands.h"

namespace {

// Sets the machine that CurrentMachine() returns, so it has to come first in every command here.
void OpenOnly(const std::string& dir) {
  win::SetCurrentMachine(win::Machine::Open(dir));
}

// Prints the logs below the folder; returns how many.
int PrintLogs(const std::string& host, const std::string& rel) {
  int count = 0;
  std::vector<win::FolderEntry> entries;
  // A folder that cannot be listed counts as holding no logs, so it does not fail the command.
  if (!win::ListFolder(host, entries)) return 0;
  for (const auto& e : entries) {
    std::string path = host + "/" + e.hostName;
    // path is used for reading and name for the heading. Each level adds its folder to both: a.log
    // in the folder shell is headed "state/shell/a.log:".
    std::string name = rel.empty() ? e.hostName : rel + "/" + e.hostName;
    if (e.isDir) {
      count += PrintLogs(path, name);
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0) {
      // The size test keeps the offset for compare from wrapping around on short names. The suffix
      // is matched in lower case only.
      std::string content;
      if (host::ReadFile(path, content) != 0) throw std::runtime_error("cannot read " + path);
      std::cout << "state/" << name << ":\n" << content;
      ++count;
    }
  }
  return count;
}

int RunSnapshot(const std::string& dir) {
  OpenOnly(dir);
  std::cout << win::MachineSnapshot();
  return 0;
}

int RunLog(const std::string& dir) {
  OpenOnly(dir);
  // The logs are already printed while they are being counted; the message appears only when there
  // were none, and that still exits with 0.
  if (PrintLogs(win::CurrentMachine().StateDir(), "") == 0)
    std::cout << "no event logs on this machine (no shell notifications, broadcast messages or "
                 "opened documents yet)\n";
  return 0;
}

int RunInfo(const std::string& dir) {
  OpenOnly(dir);
  win::Machine& m = win::CurrentMachine();
  // The version holds the major number in the bits above the low byte and the minor number in the
  // low byte, both printed in decimal: 0x0333 shows as 3.51. A profile without a name shows as
  // "?".
  std::cout << "machine   " << m.Root() << "\n"
            << "profile   " << m.Profile().value("profile", std::string("?")) << " ("
            << (m.IsNT() ? "Windows NT" : "Windows 95 family") << " " << (m.WindowsVersion() >> 8)
            << "." << (m.WindowsVersion() & 0xFF) << ", build " << m.BuildNumber() << ")\n"
            << "admin     " << (m.IsAdmin() ? "yes" : "no") << "\n"
            << "user      " << win::AnsiToUtf8(m.UserName()) << "\n"
            << "windows   " << win::AnsiToUtf8(m.WindowsDir()) << "\n"
            << "system    " << win::AnsiToUtf8(m.SystemDir()) << "\n";
  for (const auto& d : m.Drives()) {
    std::cout << "drive     " << d.Root() << " " << win::DriveTypeName(d.type) << " "
              << (d.host.empty() ? "(no medium)" : d.host);
    if (!d.unc.empty()) std::cout << " " << win::AnsiToUtf8(d.unc);
    if (!d.label.empty()) std::cout << " label " << win::AnsiToUtf8(d.label);
    // Tests whether a value is set, so a drive with 0 bytes free still prints it.
    if (d.freeBytes) std::cout << " free " << *d.freeBytes;
    std::cout << "\n";
  }
  for (const auto& s : m.Shares())
    std::cout << "share     " << win::AnsiToUtf8(s.unc) << " " << s.host << "\n";
  return 0;
}

}  // namespace

void AddInspectCommands(CLI::App& winsim, TRunCommand& run) {
  // The three commands share one signature and one DIR argument, so a new one of this kind needs
  // only a row here.
  const struct {
    const char* name;
    const char* description;
    int (*command)(const std::string&);
  } commands[] = {
      {"info", "show the profile and the drives", RunInfo},
      {"snapshot", "print the machine's state as canonical text", RunSnapshot},
      {"log", "print the machine's event logs", RunLog},
  };
  for (const auto& entry : commands) {
    // A string for each command, kept alive by its callback, since parsing fills it later.
    auto dir = std::make_shared<std::string>();
    CLI::App* c = cli::AddCommand(winsim, entry.name, entry.description);
    c->add_option("DIR", *dir, "the machine directory")->type_name("")->required();
    // The function pointer is copied into the callback because the table is gone when it runs.
    RunsAs(*c, run, [dir, f = entry.command] { return f(*dir); });
  }
}
