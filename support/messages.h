// The texts of the install support functions, kept as UTF-8 source and handed out in code
// page 936.
#pragma once

#include <string>

enum TInstallMessage {
  msgTooManyFilesInDir,   // no unique name left in a directory
  msgRegOpenKeyError,     // %s: the key
  msgFunctionFailedCode,  // %s: the function, %d: the system error code
  msgDdeInitError,        // %d: the initialisation's return code
  msgDdeStringHandleError,
  msgDdeConnectError,  // %d: the last DDE error
  msgDdeCommandFailed,
  msgDdeExecuteError,     // %d: the last DDE error
  msgDdeRequestError,     // %d: the last DDE error
  msgDdeAccessDataError,  // %d: the last DDE error
  msgCoInitializeFailed,
  msgComNoInterface,  // COM errors as the system words them
  msgComClassNotRegistered,
  msgComNotInitialized,
  msgComNoAggregation,
  msgComUnspecified,
  installMessageCount
};

// The text in code page 936, converted on first use.
const std::string& InstallMessage(TInstallMessage id);

// The text with its one "%s" (and, when given, its "%d") filled in.
std::string FormatInstallMessage(TInstallMessage id, const std::string& s, long d = 0);
