// The two jobs of the runner: running a program in place of itself, and calling a library's
// registration export. Both report on the status pipe (host/runner.h) and return the exit
// code when they return at all.
#pragma once

#include <string>
#include <vector>

// Replaces the runner by the program file with the arguments argv (argv[0] first) and the
// runner's own environment; with copy, by a copy of the file made in memory (a program file
// without a run bit). Returns only when the program cannot run.
int RunProgram(const std::string& file, bool copy, const std::vector<std::string>& argv);

// Loads the library, calls the export (no arguments, a 32-bit result code) and unloads it:
// 0 when the result is a success code (not negative), 1 otherwise.
int CallExport(const std::string& library, const std::string& exportName);
