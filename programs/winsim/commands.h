// The winsim subcommands; each takes the arguments after its name and returns the exit code.
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int RunNewCommand(const Args& args);
int RunSnapshotCommand(const Args& args);
int RunLogCommand(const Args& args);
int RunInsertCommand(const Args& args);
int RunEjectCommand(const Args& args);
int RunHoldCommand(const Args& args);
int RunInfoCommand(const Args& args);
int RunRebootCommand(const Args& args);
int RunUninstallCommand(const Args& args);
int RunProgmanCommand(const Args& args);
int RunProgramsCommand(const Args& args);
