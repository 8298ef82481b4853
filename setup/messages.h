// The texts of the program entry, start-up, directory constants and finishing, kept as UTF-8
// source and handed out in code page 936.
#pragma once

#include <string>

enum TStartupMessage {
  msgWin32sNotSupported,
  msgSetupFileMissing,
  msgSetupFileCorruptOrWrongVer,
  msgSetupFileCorrupt,
  msgNotOnThisPlatformNT,
  msgOnlyOnNT,
  msgWinVersionTooLowNT,
  msgWinVersionTooLow,
  msgWinVersionTooHighNT,
  msgWinVersionTooHigh,
  msgErrorCaption,
  msgTitleEnglish,
  msgTitle,
  msgInvalidInteger,
  msgInternalErrorC100,
  msgCannotCreateTempDir,
  msgCannotRestart,
  msgSetupFileCannotRead,
  startupMessageCount
};

// The text in code page 936, converted on first use.
const std::string& StartupMessage(TStartupMessage id);
