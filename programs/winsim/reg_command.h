// `winsim reg`: query, add, delete and export registry keys and values of a machine, with the
// arguments of Windows' reg command.
#pragma once

#include <string>
#include <vector>

// args: the arguments after "reg": the operation and the machine folder in either order
// (`query DIR KEY ...` or `DIR query KEY ...`), then the key and the switches. Texts on the
// command line and in the output are UTF-8; the registry holds them in code page 936.
// Returns the exit code: 0 done, 1 failed (nothing changed), 2 misused.
int RunRegCommand(const std::vector<std::string>& args);
// The usage of winsim reg's operations and switches.
const char* RegUsage();
