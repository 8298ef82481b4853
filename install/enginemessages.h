// The installation engine's own texts (the progress window, its status texts, the step
// errors and prompts), kept as UTF-8 source and handed out in code page 936.
#pragma once

#include <string>

enum TEngineMessage {
  msgInstallCaption,
  msgInstallCancel,
  msgExitSetupTitle,
  msgExitSetupText,
  msgStatusCreatingDirs,
  msgStatusExtractingFiles,
  msgStatusCreatingIcons,
  msgStatusCreatingIni,
  msgStatusCreatingRegistry,
  msgStatusSavingUninstall,
  msgSetupNotCompleted,
  msgCreateDirError,     // %s: the directory
  msgIniEntryError,      // %s: the INI file ("" for WIN.INI)
  msgRegCreateKeyError,  // %s: the key, root name and subkey path
  msgRegWriteKeyError,   // %s: the key, root name and subkey path
  msgRetryInstruction,   // the instruction line of the INI and registry prompts
  // Data slice files and the insert-disk dialog.
  msgCorruptData,       // the source data is damaged
  msgDiskCaption,       // TNewDiskForm's caption
  msgDiskPathLabel,     //
  msgDiskBrowse,        //
  msgDiskOK,            //
  msgDiskCancel,        //
  msgDiskPrompt,        // %d: the disk number, %s: the word for folder
  msgDiskFileNotFound,  // %s: the file, %s: the directory, %s: the word for folder
  msgWordFolder,        // "folder", Windows 4.0 and later
  msgWordDirectory,     // "folder" before Windows 4.0
  // The file step: its questions, its stage texts and its prompts.
  msgFileExistsQuestion,    // %s: the destination
  msgExistingIsNewer,       //
  msgReadOnlyExisting,      // text and instruction of the read-only prompt
  msgStageReadExisting,     //
  msgStageClearReadOnly,    //
  msgStageCreateTemp,       //
  msgStageReadSource,       //
  msgStageCopy,             //
  msgStageDeleteExisting,   //
  msgStageRestartReplace,   //
  msgStageRename,           //
  msgFileRetryInstruction,  // the instruction line of the file prompt
  msgCallFailed,            // %s: the call, %d: its error code
  msgRegServerMissing,      // the library has no DllRegisterServer
  msgRegServerFailed,       // %s: the library, %s: the detail
  msgRegServerInstruction,  // the instruction line of the self-registration prompt
  msgUninstallIconTitle,    // %s: the product name (the uninstall icon without a title)
  msgAddItemTooLong,        // %s: the item, %d: the command's length, %d: the most allowed
  // One installation at a time, and one that was interrupted.
  msgAnotherSetupRunning,      // another setup holds the machine's installation lock
  msgInterruptedFound,         // %s: the product of the interrupted installation
  msgInterruptedNotRecovered,  // the rollback of the interrupted installation failed somewhere
  engineMessageCount
};

// The text in code page 936, converted on first use.
const std::string& EngineMessage(TEngineMessage id);

// The text with its one "%s" filled in.
std::string FormatEngineMessage(TEngineMessage id, const std::string& s);
