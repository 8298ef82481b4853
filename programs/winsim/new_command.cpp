// winsim new: makes a machine directory.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/winsim/machine_create.h"
#include "platform/winsim/machine_layout.h"
#include "programs/winsim/commands.h"

namespace {

struct TNewOptions {
  // The default comes from MachineOptions, so it is not repeated here.
  std::string dir, profile = win::MachineOptions().profile, user;
  bool noAdmin = false, english = false;
  std::vector<std::string> drives, shares, free;
};

// Checks every option before CreateMachine is called, so that a mistyped one does not leave a new
// machine behind.
int RunNew(const TNewOptions& o) {
  win::MachineOptions options;
  options.profile = o.profile;
  const auto& names = win::ProfileNames();
  if (std::find(names.begin(), names.end(), options.profile) == names.end()) {
    std::string known;
    for (const std::string& n : names)
      known += (known.empty() ? "" : ", ") + n;
    throw EUsage("unknown profile \"" + options.profile + "\" (one of " + known + ")");
  }
  options.admin = !o.noAdmin;
  // Without --user the default of MachineOptions stays.
  if (!o.user.empty()) options.user = o.user;
  options.english = o.english;
  for (const std::string& driveOption : o.drives) {
    try {
      // The two kinds of error are told apart by the text "(expected" in the message, so rewording
      // it in ParseDriveOption would change the exit code from 2 to 1.
      options.drives.push_back(win::ParseDriveOption(driveOption));
    } catch (const std::runtime_error& e) {
      // A folder that is missing is a failure; a malformed option a misuse.
      if (std::string(e.what()).find("(expected") != std::string::npos) throw EUsage(e.what());
      throw;
    }
  }
  for (const std::string& shareOption : o.shares) {
    // The first "=" splits the option, so later ones belong to the host folder:
    // "\\SRV\PUB=/data/a=b" gives the share "\\SRV\PUB" and the folder "/data/a=b".
    size_t eq = shareOption.find('=');
    if (shareOption.compare(0, 2, "\\\\") != 0 || eq == std::string::npos)
      throw EUsage("--share " + shareOption + ": expected \\\\SERVER\\SHARE=HOSTDIR");
    win::Share s;
    s.unc = win::Utf8ToAnsi(shareOption.substr(0, eq));
    s.host = shareOption.substr(eq + 1);
    // Made absolute, because the machine may later be used from another working folder.
    if (!s.host.empty() && s.host[0] != '/') {
      char buffer[4096];
      s.host = std::string(getcwd(buffer, sizeof buffer)) + "/" + s.host;
    }
    options.shares.push_back(s);
  }
  std::vector<std::pair<char, unsigned long long>> free;
  for (const std::string& freeOption : o.free) {
    // At least one character must follow the colon, so "C:" is refused here; whether it is a
    // number is left to ParseByteCount. The cast matters because isalpha is undefined for negative
    // char values.
    if (freeOption.size() < 3 || freeOption[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(freeOption[0])))
      throw EUsage("--free " + freeOption + ": expected X:BYTES");
    // The letter is stored in upper case for the comparisons below: "c:1000" becomes 'C' and 1000.
    free.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(freeOption[0]))),
                      ParseByteCount("--free " + freeOption, freeOption.substr(2)));
  }
  // --free names a drive the machine will have: its own A: and C:, or one of --drive.
  for (const auto& entry : free) {
    const char letter = entry.first;
    bool known = letter == 'A' || letter == 'C';
    for (const win::Drive& d : options.drives)
      known = known || d.letter == letter;
    if (!known)
      throw EUsage(std::string("--free ") + letter + ": the machine has no drive " + letter +
                   ": (give it with --drive)");
  }
  auto machine = win::CreateMachine(o.dir, options);
  if (!free.empty()) {
    // FindDrive's result is used without a null test, relying on the letter check above. Entries
    // apply in order, so with "--free C:1 --free C:2" the second one holds.
    for (const auto& [letter, bytes] : free)
      machine->FindDrive(letter)->freeBytes = bytes;
    // CreateMachine ran without these values, so the drives have to be saved once more.
    machine->SaveDrives();
  }
  std::cout << "made " << options.profile << " machine " << machine->Root() << "\n";
  return 0;
}

}  // namespace

void AddNewCommand(CLI::App& winsim, TRunCommand& run) {
  // Owned jointly with the callback, since the parser fills the fields after this function has
  // returned.
  auto o = std::make_shared<TNewOptions>();
  CLI::App* c = cli::AddCommand(winsim, "new", "make a new machine");
  c->add_option("DIR", o->dir, "the machine directory (missing or empty)")
      ->type_name("")
      ->required();
  c->add_option("--profile", o->profile, "win95, win98, nt351, nt4 (default) or win2000")
      ->type_name("NAME");
  c->add_flag("--no-admin", o->noAdmin, "the user has no administrative rights");
  c->add_option("--user", o->user, "the user's name")->type_name("NAME");
  c->add_flag("--english", o->english, "English names of the shell folders");
  c->add_option("--drive", o->drives, "a drive of the machine (repeatable)")
      ->type_name("X:TYPE:HOSTDIR[:LABEL]");
  c->add_option("--share", o->shares, "a network share (repeatable)")
      ->type_name("\\\\SERVER\\SHARE=HOSTDIR");
  c->add_option("--free", o->free, "the free space a drive reports (repeatable)")
      ->type_name("X:BYTES");
  RunsAs(*c, run, [o] { return RunNew(*o); });
}
