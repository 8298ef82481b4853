// The setup program's --help and --version texts.
#pragma once

#include <string>

// Whether the arguments ask for help or the version (--help, -h, --version, /?), and the text
// to print for it; false when setup is to run.
bool UsageRequested(int argc, char** argv, std::string& text);
