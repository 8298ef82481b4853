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
  msgCreateDirError,      // %s: the directory
  msgIniEntryError,       // %s: the INI file ("" for WIN.INI)
  msgRegCreateKeyError,   // %s: the key, root name and subkey path
  msgRegWriteKeyError,    // %s: the key, root name and subkey path
  msgRetryInstruction,    // the instruction line of the INI and registry prompts
  msgFileStepMissing,     // until the file step is built
  msgUninstallIconTitle,  // %s: the product name (the uninstall icon without a title)
  msgAddItemTooLong,      // %s: the item, %d: the command's length, %d: the most allowed
  engineMessageCount
};

// The text in code page 936, converted on first use.
const std::string& EngineMessage(TEngineMessage id);

// The text with its one "%s" filled in.
std::string FormatEngineMessage(TEngineMessage id, const std::string& s);
