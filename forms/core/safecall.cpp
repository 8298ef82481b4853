/*
 * Holds one process-wide test for silent exceptions, null until installed and answering false
 * meanwhile, and passes handler exceptions to the current form host.
 */
#include "forms/core/safecall.h"

#include "forms/core/formhost.h"

namespace forms {

namespace {

bool (*silentTest)(const std::exception&) = nullptr;

}  // namespace

void SetSilentExceptionTest(bool (*test)(const std::exception&)) {
  silentTest = test;
}

bool IsSilentException(const std::exception& e) {
  return silentTest && silentTest(e);
}

void HandleHandlerException(const std::exception& e) {
  if (TFormHost* host = FormHost()) host->HandleException(e);
}

}  // namespace forms
