// One way for the programs to read their command lines: CLI11 apps whose every command and
// subcommand answers --help and --version alike, and whose misuse ends with the message and
// the usage of the command concerned on standard error (exit code 2).
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace cli {

constexpr int kExitMisused = 2;

// "winsim (anzhuang) 0.1": what --version prints for the program.
std::string VersionText(const std::string& program);

// An app for the program with --help (-h) and --version.
std::unique_ptr<CLI::App> MakeApp(const std::string& program, const std::string& description);
// A subcommand with --help and --version of its own.
CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& description);

// Parses the arguments. Returns the exit code when the run ends here: 0 after --help or
// --version (their text on standard output), 2 after a misuse (the message, prefixed with
// the command's name, and its usage on standard error); nothing when the command is to run.
std::optional<int> Parse(CLI::App& app, int argc, char** argv);
std::optional<int> Parse(CLI::App& app, std::vector<std::string> args);

// The deepest subcommand of app that the command line named (app itself when none).
const CLI::App& ChosenCommand(const CLI::App& app);
// "winsim new": the program and the subcommands named on the way to command.
std::string CommandPath(const CLI::App& command);
// The command's help text, its usage line naming the whole path ("winsim reg query").
std::string Help(const CLI::App& command);
// Prints "PATH: message" and the command's usage on standard error; returns 2.
int ReportMisuse(const CLI::App& command, const std::string& message);

}  // namespace cli
