// DllRegisterServer of an installed library, with its Retry/Ignore/Abort prompt.
#include "install/selfreg.h"

#include <cstdint>

#include "common/msgbox.h"
#include "install/cancel.h"
#include "install/enginemessages.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/library.h"

namespace {

// How far one registration got: 0 not loaded, 1 loaded, 2 export found and called, 3 done.
struct TRegisterOutcome {
  int Stage = 0;
  win::DWORD LoadError = 0;
  std::int32_t Result = 0;
};

TRegisterOutcome TryRegister(const std::string& fileName) {
  TRegisterOutcome outcome;
  win::HMODULE library = 0;
  try {
    library = win::LoadLibraryA(fileName.c_str());
    if (!library) {
      outcome.LoadError = win::GetLastError();
      return outcome;
    }
    outcome.Stage = 1;
    using TRegisterServer = std::int32_t (*)();
    if (win::FARPROC proc = win::GetProcAddress(library, "DllRegisterServer")) {
      outcome.Stage = 2;
      outcome.Result = reinterpret_cast<TRegisterServer>(reinterpret_cast<void*>(proc))();
      if (outcome.Result >= 0) outcome.Stage = 3;
    }
  } catch (...) {
    // A failure while loading or inside the call: the stage reached tells what failed.
  }
  if (library) win::FreeLibrary(library);
  return outcome;
}

std::string FailureDetail(const TRegisterOutcome& outcome) {
  switch (outcome.Stage) {
    case 0:
      return FormatMessageText(
          EngineMessage(msgCallFailed),
          {std::string("LoadLibrary"), static_cast<long long>(outcome.LoadError)});
    case 1:
      return EngineMessage(msgRegServerMissing);
    default:
      return FormatMessageText(
          EngineMessage(msgCallFailed),
          {std::string("DllRegisterServer"), static_cast<long long>(outcome.Result)});
  }
}

}  // namespace

void SelfRegisterLibrary(const std::string& fileName) {
  for (;;) {
    const TRegisterOutcome outcome = TryRegister(fileName);
    if (outcome.Stage == 3) return;
    const std::string text =
        FormatMessageText(EngineMessage(msgRegServerFailed), {fileName, FailureDetail(outcome)});
    if (AskAbortRetryIgnore(text, EngineMessage(msgRegServerInstruction))) return;
  }
}
