// The file step of the install sequence: every file entry extracted from the data slice
// files into its destination, with retry prompts and undo records.
#pragma once

// Installs every file entry in list order. Each entry shows its destination in the progress
// window's FilenameLabel, advances the gauge by its CompressedSize (block by block while it
// is decompressed) and ends with a CheckForCancel; a failure of one file is offered with
// AskAbortRetryIgnore. The uninstaller program (fxUninstallProgram) goes to the run's
// UninstallerPath and sets UninstallerWritten. Every installed file is recorded in the
// progress window's UndoLog.
void ExtractAllFiles();
