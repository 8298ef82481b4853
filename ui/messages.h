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
  uiMessageCount
};

// The text in code page 936, converted on first use.
const std::string& UiMessage(TUiMessage id);
