// The first steps of the install sequence: the install-time deletions and the directories.
#pragma once

// Deletes what the install-time delete entries name, in list order, with their constants
// expanded: matching files (dlMatchingFiles), matching files and folders
// (dlFilesAndFolders) or an empty folder (dlEmptyFolder); other kinds do nothing. Results
// are ignored and nothing is recorded.
void DeleteBeforeInstall();

// Creates the application directory (InstallDir), then each directory entry in list order,
// with CreateDirPath: cdNoUndo for dxKeepAtUninstall, cdRemoveAtEnd for dxRemoveAtEnd,
// cdRecordExisting for dxRecordExisting.
void MakeDirectories();
