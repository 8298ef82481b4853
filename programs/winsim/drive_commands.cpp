// winsim insert and eject: media of removable and CD-ROM drives.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <stdexcept>

#include "platform/machine/machine.h"
#include "programs/winsim/commands.h"

namespace {

// The reference points into the machine, so m must outlive it. A malformed option is a misuse,
// while an absent or unsuitable drive is a failed operation.
win::Drive& RemovableDrive(win::Machine& m, const std::string& driveOption) {
  // Exactly a letter position and a colon: "A:" passes, "A" and "A:\" do not.
  if (driveOption.size() != 2 || driveOption[1] != ':')
    throw EUsage("\"" + driveOption + "\" is no drive (expected X:)");
  win::Drive* d = m.FindDrive(driveOption[0]);
  if (!d) throw std::runtime_error("the machine has no drive " + driveOption);
  if (d->type != win::DRIVE_REMOVABLE && d->type != win::DRIVE_CDROM)
    throw std::runtime_error("drive " + driveOption + " takes no media");
  return *d;
}

struct TDriveOptions {
  std::string dir, drive, host;
};

int RunInsert(const TDriveOptions& o) {
  auto m = win::Machine::Open(o.dir);
  m->RequireWritable();
  win::Drive& d = RemovableDrive(*m, o.drive);
  std::string host = o.host;
  // The path is stored with the machine and read by later runs, which may start in another folder.
  // From /srv, "disk1" becomes "/srv/disk1".
  if (host[0] != '/') {
    char buffer[4096];
    host = std::string(getcwd(buffer, sizeof buffer)) + "/" + host;
  }
  struct stat st;
  // stat follows links, so a link to a folder is accepted. The check comes before d.host is set,
  // so a refused folder leaves the drive as it was.
  if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw std::runtime_error("no folder " + host);
  d.host = host;
  m->SaveDrives();
  std::cout << "inserted " << host << " into " << d.Root() << "\n";
  return 0;
}

int RunEject(const TDriveOptions& o) {
  auto m = win::Machine::Open(o.dir);
  m->RequireWritable();
  win::Drive& d = RemovableDrive(*m, o.drive);
  // An empty host stands for a drive without a medium, so ejecting an empty drive succeeds too.
  d.host.clear();
  m->SaveDrives();
  std::cout << "ejected " << d.Root() << "\n";
  return 0;
}

}  // namespace

void AddDriveCommands(CLI::App& winsim, TRunCommand& run) {
  // The parser writes into these fields after this function has returned; the copy of the pointer
  // in the callback keeps them alive until the command runs.
  auto insert = std::make_shared<TDriveOptions>();
  CLI::App* c =
      cli::AddCommand(winsim, "insert", "put a medium (a host folder) into a removable drive");
  c->add_option("DIR", insert->dir, "the machine directory")->type_name("")->required();
  c->add_option("X:", insert->drive, "a floppy or CD-ROM drive")->type_name("")->required();
  c->add_option("HOSTDIR", insert->host, "the host folder that is the medium")
      ->type_name("")
      ->required();
  RunsAs(*c, run, [insert] { return RunInsert(*insert); });

  auto eject = std::make_shared<TDriveOptions>();
  c = cli::AddCommand(winsim, "eject", "take the medium out");
  c->add_option("DIR", eject->dir, "the machine directory")->type_name("")->required();
  c->add_option("X:", eject->drive, "a floppy or CD-ROM drive")->type_name("")->required();
  RunsAs(*c, run, [eject] { return RunEject(*eject); });
}
