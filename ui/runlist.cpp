// Running the run list through the program starter of the step forms, and finding the
// readme file.
#include "ui/runlist.h"

#include "common/msgbox.h"
#include "forms/app/application.h"
#include "platform/kernel32/errortext.h"
#include "setup/dirconst.h"
#include "ui/messages.h"
#include "ui/stepforms.h"

namespace {

// Starts the programs of the run list one after another and looks up the readme among the file
// entries. Constants in the entries are expanded only at the moment of use, from the state passed
// in.
constexpr unsigned long kErrorFileNotFound = 2;

}  // namespace

void RunEntryPrograms(const TSetupState& state) {
  const TStepForms& steps = StepForms();
  for (const auto& entry : state.RunEntries) {
    const std::string fileName = ExpandConstants(state, entry->FileName);
    TExecuteResult result;
    if (steps.ExecuteProgram) {
      // Waiting is requested unless rxDontWait is set. The callback handles window messages, so
      // setup's windows can still react meanwhile.
      result = steps.ExecuteProgram(fileName, ExpandConstants(state, entry->Parameters),
                                    ExpandConstants(state, entry->WorkingDir),
                                    (entry->Flags & rxDontWait) == 0,
                                    [] { forms::Application->ProcessMessages(); });
    } else {
      result.ErrorCode = kErrorFileNotFound;
    }
    // Only a failed start is reported, and the loop then goes on with the next entry.
    if (!result.Started) {
      ShowMessageBoxFmt(UiMessage(msgRunFileError),
                        {fileName, static_cast<long long>(result.ErrorCode),
                         win::SystemErrorText(static_cast<win::DWORD>(result.ErrorCode))},
                        "", mkStop, MB_OK);
    }
  }
}

// The first entry flagged fxReadmeFile wins; an empty result means there is no readme to offer.
std::string FindReadmeFile(const TSetupState& state) {
  for (const auto& entry : state.FileEntries)
    if ((entry->Flags & fxReadmeFile) != 0) return ExpandConstants(state, entry->DestName);
  return "";
}
