// The system's own paths and values: environment variables, short and full path names, the Windows,
// system and temporary directories.
#pragma once

#include <string>

// The value of an environment variable; "" when it is not defined or empty.
std::string ReadEnvVar(const std::string& name);

// The short (8.3) form of a path, or the path unchanged when there is none.
std::string ShortPathOf(const std::string& path);
// The path made absolute against the current directory, "." and ".." resolved; the path
// unchanged when it cannot be.
std::string FullPathOf(const std::string& path);

std::string WindowsDirPath();
std::string SystemDirPath();

// TMP, else TEMP (each only when it names an existing directory), else the Windows directory;
// made absolute against the current directory and ending with "\".
std::string TempDirPath();
