// The path of a special shell folder, asked of the shell only where there is a new shell.
#pragma once

#include <string>

// The path of a special shell folder (a CSIDL number); "" without the new shell or when the
// shell has no path for it.
std::string ShellFolderPath(int csidl);
