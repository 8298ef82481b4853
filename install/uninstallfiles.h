// The uninstall files and the uninstall-time records: the names of the uninstaller and its
// log in the application directory, the deletions and programs the uninstaller carries out.
#pragma once

#include <string>

// Whether FindFirstFileA finds anything (file or folder) for the pattern.
bool AnyFileMatches(const std::string& pattern);

// Chooses the first number 000 to 999 for which nothing named unins###.* exists in the
// application directory, sets the run's UninstallerPath (unins###.exe) and UninstallLogPath
// (unins###.dat) and reserves the number by creating the log file empty (LogFileCreated).
// Raises EInOutError when the file cannot be created and Exception
// "无法在目的目录建立文件，因为它包含了太多的文件" when every number is taken.
void PickUninstallNames();

// Records the uninstall-delete entries, last to first, as uninstall-only ukRemovePath records
// with their constants resolved now (5 matching files, 13 with folders, 3 an empty folder),
// so that the uninstaller, replaying newest first, deletes them last and in list order.
void LogLaterDeletions();

// Records the uninstall-run entries, last to first, as ukRunProgram records (rfNoWait for
// rxDontWait) with their constants resolved now, so that the uninstaller runs them first
// and in list order. A rollback does not run them.
void LogLaterPrograms();
