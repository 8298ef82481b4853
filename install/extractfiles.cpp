// The file step. Not built yet: this stand-in is what the step does for an empty file list
// (nothing: no file name, no gauge units, no check point). A setup with files fails here with
// an error, so that the rollback leaves the machine as it was instead of an installation
// without its files.
#include "install/extractfiles.h"

#include "common/exception.h"
#include "install/enginemessages.h"
#include "setup/state.h"

void ExtractAllFiles() {
  if (!SetupState().FileEntries.empty()) throw Exception(EngineMessage(msgFileStepMissing));
}
