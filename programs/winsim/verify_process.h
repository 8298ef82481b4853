// winsim verify's child processes: setup, mksetup and winsim itself, run with their output in
// files so that many can run side by side.
#pragma once

#include <string>
#include <vector>

// Runs the program with the arguments (argv[0] is the program file), the environment of this
// process with the given NAME=VALUE entries added or replaced, stdin from /dev/null, stdout
// and stderr into the files (replaced; "" for /dev/null). Returns its exit code, 128 + the
// signal that ended it, or throws std::runtime_error when it cannot start.
int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& outFile, const std::string& errFile);

// The whole content of a host file; "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
