// CreateDirPath: creating a directory with its missing parents and recording each one made,
// for the directory step, the temporary files of the file step and the shell link folders.
#pragma once

#include <string>

// Flags of CreateDirPath.
constexpr unsigned cdNoUndo = 1;          // record nothing
constexpr unsigned cdRecordExisting = 2;  // record the named directory even when it exists
constexpr unsigned cdRemoveAtEnd = 4;     // not recorded: removed when the program ends
constexpr unsigned cdNotifyShell = 8;     // tell the shell of each directory made

// Creates the directory path (one trailing "\" ignored) and every missing parent, parents
// first, each recorded in the progress window's undo log as a ukRemovePath record (pfIsDir,
// plus pfNotifyShell with cdNotifyShell) unless cdNoUndo; with cdRemoveAtEnd added to the
// start-up state's RemoveAtEndDirs instead. Drive roots ("C:", "C:\") and an empty path are
// never created nor recorded. An existing directory is left alone and recorded only with
// cdRecordExisting, which applies to the named directory and not to its parents. A made
// directory is recorded under its full path (relative parts resolved against the current
// directory). Raises Exception "安装程序无法建立目录“...”" with the full path when a
// directory cannot be created; the directories made before stay recorded, so the rollback
// removes them.
void CreateDirPath(const std::string& path, unsigned flags);
