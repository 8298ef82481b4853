// winsim new: makes a machine directory.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/winsim/machine_create.h"
#include "platform/winsim/machine_layout.h"
#include "programs/winsim/commands.h"

int RunNewCommand(const Args& args) {
  win::MachineOptions options;
  std::string dir;
  std::vector<std::pair<char, unsigned long long>> free;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--profile") {
      options.profile = OptionValue(args, i);
      const auto& names = win::ProfileNames();
      if (std::find(names.begin(), names.end(), options.profile) == names.end()) {
        std::string known;
        for (const std::string& n : names)
          known += (known.empty() ? "" : ", ") + n;
        throw EUsage("unknown profile \"" + options.profile + "\" (one of " + known + ")");
      }
    } else if (a == "--no-admin") {
      options.admin = false;
    } else if (a == "--user") {
      options.user = OptionValue(args, i);
    } else if (a == "--english") {
      options.english = true;
    } else if (a == "--drive") {
      const std::string& driveOption = OptionValue(args, i);
      try {
        options.drives.push_back(win::ParseDriveOption(driveOption));
      } catch (const std::runtime_error& e) {
        // A folder that is missing is a failure; a malformed option a misuse.
        if (std::string(e.what()).find("(expected") != std::string::npos) throw EUsage(e.what());
        throw;
      }
    } else if (a == "--share") {
      std::string driveOption = OptionValue(args, i);
      size_t eq = driveOption.find('=');
      if (driveOption.compare(0, 2, "\\\\") != 0 || eq == std::string::npos)
        throw EUsage("--share " + driveOption + ": expected \\\\SERVER\\SHARE=HOSTDIR");
      win::Share s;
      s.unc = win::Utf8ToAnsi(driveOption.substr(0, eq));
      s.host = driveOption.substr(eq + 1);
      if (!s.host.empty() && s.host[0] != '/') {
        char buffer[4096];
        s.host = std::string(getcwd(buffer, sizeof buffer)) + "/" + s.host;
      }
      options.shares.push_back(s);
    } else if (a == "--free") {
      std::string driveOption = OptionValue(args, i);
      if (driveOption.size() < 3 || driveOption[1] != ':' ||
          !std::isalpha(static_cast<unsigned char>(driveOption[0])))
        throw EUsage("--free " + driveOption + ": expected X:BYTES");
      free.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(driveOption[0]))),
                        ParseByteCount("--free " + driveOption, driveOption.substr(2)));
    } else if (!a.empty() && a[0] == '-') {
      throw EUsage("unknown option " + a);
    } else if (dir.empty()) {
      dir = a;
    } else {
      throw EUsage("one machine directory only");
    }
  }
  if (dir.empty()) throw EUsage("no machine directory given");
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
  auto machine = win::CreateMachine(dir, options);
  if (!free.empty()) {
    for (const auto& [letter, bytes] : free)
      machine->FindDrive(letter)->freeBytes = bytes;
    machine->SaveDrives();
  }
  std::cout << "made " << options.profile << " machine " << machine->Root() << "\n";
  return 0;
}
