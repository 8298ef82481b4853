/*
 * Calls one export of a shared library and sends a status message after each stage that succeeds,
 * so that the last message shows how far the call got.
 */
#include <cstdint>

#include "platform/host/runner.h"
#include "platform/host/sharedobject.h"
#include "programs/runner/jobs.h"

int CallExport(const std::string& library, const std::string& exportName) {
  using host::RunnerReport;
  const int status = host::kRunnerStatusFd;
  std::string error;
  std::unique_ptr<host::SharedObject> object = host::SharedObject::Load(library, error);
  if (!object) {
    host::WriteRunnerMessage(status, RunnerReport::kLoadFailed,
                             host::SharedObject::NeedsMissingLibrary(error) ? 1 : 0);
    return 1;
  }
  host::WriteRunnerMessage(status, RunnerReport::kLoaded);
  // An absent export sends no message of its own: kLoaded stays the last one, and the exit code is
  // 1.
  void* symbol = object->OwnSymbol(exportName.c_str());
  if (symbol == nullptr) return 1;
  // Reported before the call: a call that ends the process has still got this far.
  host::WriteRunnerMessage(status, RunnerReport::kExportFound);
  using TServerExport = std::int32_t (*)();
  // object must stay alive across the call, as it holds the library whose code runs.
  const std::int32_t result = reinterpret_cast<TServerExport>(symbol)();
  host::WriteRunnerMessage(status, RunnerReport::kResult, static_cast<std::uint32_t>(result));
  return result >= 0 ? 0 : 1;
}
