// The finishing actions of the background window: the programs of the run list and the
// readme file offered on the finished page.
#pragma once

#include <string>

#include "setup/state.h"

// Starts every program of the run list in order (constants expanded), waiting for those
// without rxDontWait while the windows stay alive. A program that cannot be started is
// reported in an mkStop box and the next one follows.
void RunEntryPrograms(const TSetupState& state);

// The destination (constants expanded) of the first file entry marked as the readme file,
// or "" when there is none.
std::string FindReadmeFile(const TSetupState& state);
