// The texts of the undo log and its replay, kept as UTF-8 source and handed out in code
// page 936.
#pragma once

#include <string>

enum TUndoMessage {
  msgUninstallCaption,    // caption of the replay's error box
  msgSharedFileCaption,   // caption of the shared-file question
  msgSharedFileQuestion,  // %s: the file
  msgLogDamaged,          // %s: the file, then the reason
  msgLogBadId,            // the file ID does not match
  msgLogShortHeader,      // shorter than the header
  msgLogBadHeaderField,   // a header field holds an impossible value
  msgLogCountTooHigh,     // %d: the record count
  msgLogRecordPastEnd,    // %d: the record number
  msgLogExtraBytes,       // bytes after the last record
  msgJournalWriteFailed,  // the installation's journal cannot be written
  undoMessageCount
};

// The text in code page 936, converted on first use.
const std::string& UndoMessage(TUndoMessage id);
// Texts with placeholders are filled with FormatMessageText (common/msgbox.h).
