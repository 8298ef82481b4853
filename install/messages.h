// The texts of the install support functions, kept as UTF-8 source and handed out in code
// page 936.
#pragma once

#include <string>

enum TInstallMessage {
  msgTooManyFilesInDir,   // no unique name left in a directory
  msgRegOpenKeyError,     // %s: the key
  msgFunctionFailedCode,  // %s: the function, %d: the system error code
  installMessageCount
};

// The text in code page 936, converted on first use.
const std::string& InstallMessage(TInstallMessage id);

// The text with its one "%s" (and, when given, its "%d") filled in.
std::string FormatInstallMessage(TInstallMessage id, const std::string& s, long d = 0);
