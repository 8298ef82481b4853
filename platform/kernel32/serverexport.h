// A self-registering library's registration export (DllRegisterServer, DllUnregisterServer),
// called in a process of its own: the runner (platform/host/runner.h), inside the sandbox
// unless host programs are trusted, so that the library's code never runs in this process.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

namespace win {

// How far the call got, as a caller that loads the library itself would tell it.
enum class ServerExportStage {
  kNotLoaded,  // the library did not load: loadError says why
  kLoaded,     // loaded, but it has no such export of its own
  kCalled,     // called, with a failure code (or the call never returned)
  kSucceeded,  // called, with a success code (not negative)
};

struct ServerExportCall {
  ServerExportStage stage = ServerExportStage::kNotLoaded;
  DWORD loadError = 0;      // with kNotLoaded: the error LoadLibraryA would give
  std::int32_t result = 0;  // with kCalled or kSucceeded: the export's result code
};

// Finds the library as LoadLibraryA does, keeps its file open with read sharing only while the
// call lasts, and calls the export (no arguments, a 32-bit result code) in the runner with the
// library's folder as working folder, waiting for its end. loadError is also the start's error
// when the runner cannot run: ERROR_ACCESS_DENIED when host programs are off, or one of the
// sandbox errors of hostrun.h.
ServerExportCall CallServerExport(const std::string& fileName, const char* exportName);

}  // namespace win
