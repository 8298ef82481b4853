// DllRegisterServer of an installed library, with its Retry/Ignore/Abort prompt.
#include "install/selfreg.h"

#include "common/msgbox.h"
#include "install/cancel.h"
#include "install/enginemessages.h"
#include "platform/kernel32/serverexport.h"

namespace {

// The library's code runs in a process of its own (win::CallServerExport); the stage the call
// reached tells what failed, as when the library is loaded here.
std::string FailureDetail(const win::ServerExportCall& call) {
  switch (call.stage) {
    case win::ServerExportStage::kNotLoaded:
      return FormatMessageText(
          EngineMessage(msgCallFailed),
          {std::string("LoadLibrary"), static_cast<long long>(call.loadError)});
    case win::ServerExportStage::kLoaded:
      return EngineMessage(msgRegServerMissing);
    default:
      return FormatMessageText(EngineMessage(msgCallFailed), {std::string("DllRegisterServer"),
                                                              static_cast<long long>(call.result)});
  }
}

}  // namespace

void SelfRegisterLibrary(const std::string& fileName) {
  for (;;) {
    const win::ServerExportCall call = win::CallServerExport(fileName, "DllRegisterServer");
    if (call.stage == win::ServerExportStage::kSucceeded) return;
    const std::string text =
        FormatMessageText(EngineMessage(msgRegServerFailed), {fileName, FailureDetail(call)});
    if (AskAbortRetryIgnore(text, EngineMessage(msgRegServerInstruction))) return;
  }
}
