// winsim insert and eject: media of removable and CD-ROM drives.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

#include "platform/machine/machine.h"
#include "programs/winsim/commands.h"

namespace {

win::Drive& RemovableDrive(win::Machine& m, const std::string& driveOption) {
  if (driveOption.size() != 2 || driveOption[1] != ':')
    throw EUsage("\"" + driveOption + "\" is no drive (expected X:)");
  win::Drive* d = m.FindDrive(driveOption[0]);
  if (!d) throw std::runtime_error("the machine has no drive " + driveOption);
  if (d->type != win::DRIVE_REMOVABLE && d->type != win::DRIVE_CDROM)
    throw std::runtime_error("drive " + driveOption + " takes no media");
  return *d;
}

}  // namespace

int RunInsertCommand(const Args& args) {
  if (args.size() != 3) throw EUsage("expected DIR X: HOSTDIR");
  auto m = win::Machine::Open(args[0]);
  m->RequireWritable();
  win::Drive& d = RemovableDrive(*m, args[1]);
  std::string host = args[2];
  if (host[0] != '/') {
    char buffer[4096];
    host = std::string(getcwd(buffer, sizeof buffer)) + "/" + host;
  }
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw std::runtime_error("no folder " + host);
  d.host = host;
  m->SaveDrives();
  std::cout << "inserted " << host << " into " << d.Root() << "\n";
  return 0;
}

int RunEjectCommand(const Args& args) {
  if (args.size() != 2) throw EUsage("expected DIR X:");
  auto m = win::Machine::Open(args[0]);
  m->RequireWritable();
  win::Drive& d = RemovableDrive(*m, args[1]);
  d.host.clear();
  m->SaveDrives();
  std::cout << "ejected " << d.Root() << "\n";
  return 0;
}
