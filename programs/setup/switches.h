// setup's own switches (--unattended, --log FILE, --help, ...), read apart from its Windows
// arguments ("/SL", "/DIR=", "/GROUP=" and whatever else Windows passes), which stay as
// they are for the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TSetupSwitches {
  bool Unattended = false;     // --unattended or SETUP_UNATTENDED=1: no user, no script
  bool AcceptLicense = false;  // --accept-license: the unattended run accepts the license
  bool Restart = false;        // --restart: the unattended run restarts Windows when asked
  bool CountChecks = false;    // --count-checks: print how many check points the run passed
  std::string LogFile;         // --log FILE: the transcript with every change
};

// Reads the switches: every argument that starts with "-" (and the FILE after --log) is
// setup's; "/?" asks for help as on Windows. The Windows arguments are left in
// windowsArgs, in their order (argv[0] first). Returns the exit code when setup ends here:
// 0 after --help or --version (the text on standard output), 2 for an unknown switch or a
// missing value (the message and the usage on standard error).
std::optional<int> ReadSetupSwitches(int argc, char** argv, TSetupSwitches& switches,
                                     std::vector<std::string>& windowsArgs);
