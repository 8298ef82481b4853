// The end of the program's life: what was left for the end, the temporary directory and the
// restart of Windows.
#pragma once

#include "setup/state.h"

// Run by the program entry after the message loop (also when the installation failed):
// deletes DeleteAtEndFiles, removes the (empty) RemoveAtEndDirs, deletes TempDir with
// everything in it and, when RestartChosen, restarts Windows. Failures of single deletions
// are ignored; the lists and TempDir are cleared.
void FinishUp(TSetupState& state);
void FinishUp();

// Removes the empty directories of RemoveAtEndDirs, the deepest first, so that nested ones go
// together; those that cannot be removed (not empty) stay in the list. A failed installation
// calls it before its rollback, so that the application directory can go too.
void RemoveDirsAtEnd(TSetupState& state);

// Restarts Windows (with the shutdown privilege on Windows NT); shows the restart warning
// box when that is impossible. Returns whether the restart was requested.
bool RestartWindows();
