// The process's current directory as the directory controls use it: read it, enter a folder
// or fail with the system's input/output error.
#pragma once

#include <string>

// The process's current directory ('C:\Windows'); empty when it cannot be read.
std::string GetCurrentDir();

// Enters the folder; raises EInOutError with the system's error code and text on failure.
void EnterDirectory(const std::string& dir);

// Enters the folder; false on failure (the error is ignored).
bool TryEnterDirectory(const std::string& dir);

// Raises EInOutError for a system error code.
[[noreturn]] void RaiseInOutError(unsigned long code);
