// setup's own switches (--unattended, --log FILE, --help, ...), read apart from its Windows
// arguments ("/SL", "/DIR=", "/GROUP=" and whatever else Windows passes), which stay as
// they are for the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TSetupSwitches {};

// Reads the switches: every argument that starts with "-" (and the FILE after --log) is
// setup's; "/?" asks for help as on Windows. The Windows arguments are left in
// windowsArgs, in their order (argv[0] first). Returns the exit code when setup ends here:
// 0 after --help or --version (the text on standard output), 2 for an unknown switch or a
// missing value (the message and the usage on standard error).
std::optional<int> ReadSetupSwitches(int argc, char** argv, TSetupSwitches& switches,
                                     std::vector<std::string>& windowsArgs);
