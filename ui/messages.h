// The user interface's own texts, kept as UTF-8 source and handed out in code page 936.
#pragma once

#include <string>

enum TUiMessage {
  msgMainCaption,
  msgAboutMenuItem,
  msgAboutCaption,
  msgAboutText,
  msgRunFileError,
  msgReadmeError,
  msgFinishedRestart,
  msgSelDirCaption,
  msgSelDirPrompt,
  msgSelDirOK,
  msgSelDirCancel,
  // The wizard: window captions of the pages.
  msgWizardWelcomeCaption,
  msgWizardLicenseCaption,
  msgWizardInfoCaption,
  msgWizardSelectFolderCaption,
  msgWizardSelectGroupCaption,
  msgWizardReadyCaption,
  msgWizardFinishedCaption,
  // Button captions.
  msgButtonNext,
  msgButtonYes,
  msgButtonNo,
  msgButtonInstall,
  msgButtonFinish,
  msgButtonCancel,
  msgButtonBack,
  // Page texts.
  msgClickNext,
  msgWelcomeText,
  msgLicenseLabel1,
  msgLicenseLabel2,
  msgInfoLabel,
  msgInfoClickLabel,
  msgDiskSpaceLabel,
  msgNoIconsCheck,
  msgReadyLabel,
  msgReadyClickShort,
  msgReadyClickLong,
  msgFinishedLabel,
  msgFinishedIcons,
  msgFinishedClick,
  msgShowReadmeCheck,
  msgYesRadio,
  msgNoRadio,
  msgSelectFolderLabel,
  msgFolderNewShell,
  msgFolderOldShell,
  msgIconsLabel,
  msgIconsNewShell,
  msgIconsOldShell,
  // The input checks of the directory and group pages.
  msgDirUNC,
  msgDirFullPath,
  msgDirBadChars,
  msgDirBadDrive,
  msgDiskSpaceCaption,
  msgDiskSpaceText,
  msgDirExistsCaption,
  msgDirExistsText,
  msgGroupEmpty,
  msgGroupBadChars,
  uiMessageCount
};

// The text in code page 936, converted on first use.
const std::string& UiMessage(TUiMessage id);
