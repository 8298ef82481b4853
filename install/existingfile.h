// The decision on a destination file that exists already: does it stay, is it replaced, or
// is the user asked because the existing file is newer.
#pragma once

#include <string>

#include "setup/struct.h"

enum TExistingFileDecision {
  edReplace,     // go on and install over it
  edKeep,        // the existing file stays
  edAskIfNewer,  // the existing file is newer: ask whether to keep it
};

// Decides by the entry's copy mode, its version (with fxVersionKnown, against the existing
// file's version information, halves compared as signed 32-bit numbers) and, for equal
// versions with fxCompareFileTime, the existing file's write time in local time against the
// entry's FileTime.
TExistingFileDecision DecideOnExistingFile(const TFileItem& entry, const std::string& dest);
