// The state of one replay shared by the undo operations of each record kind: the mode, the
// result, the removed-directory and notify lists and the Program Manager conversation.
#pragma once

#include <string>

#include "support/ddeint.h"
#include "undo/stringlist.h"
#include "undo/undolog.h"

class TReplayContext {
 public:
  // Creates the DDE client; its error propagates.
  explicit TReplayContext(bool uninstalling) : Uninstalling(uninstalling) {}
  // Announces the notify list's directories that still exist, then closes the conversation
  // and frees the "PROGMAN" string handle.
  ~TReplayContext();
  TReplayContext(const TReplayContext&) = delete;
  TReplayContext& operator=(const TReplayContext&) = delete;

  const bool Uninstalling;
  bool Result = true;
  TSimpleStringList RemovedDirs;
  TSimpleStringList NotifyDirs;

  TDDE Dde;
  win::HSZ ProgmanName = 0;
  win::HCONV Progman = 0;
};

// Undoes one record by its kind; errors propagate to the replay's guard.
void UndoRunProgram(TReplayContext& context, const TUndoRecord& record);
void UndoRemovePath(TReplayContext& context, const TUndoRecord& record);
void UndoRemoveFile(TReplayContext& context, const TUndoRecord& record);
void UndoProgmanEntry(TReplayContext& context, const TUndoRecord& record);
void UndoIniKey(const TUndoRecord& record);
void UndoIniSection(const TUndoRecord& record);
void UndoIniFile(TReplayContext& context, const TUndoRecord& record);
void UndoRegistry(TReplayContext& context, const TUndoRecord& record);

// Waits the given time through the sleep set with SetReplaySleep.
void ReplaySleep(unsigned milliseconds);

// Deletes an installed file (and the side files of a help file); a failed delete makes the
// result false. With notify, the deletion is announced and the folder noted.
void DeleteInstalledFile(TReplayContext& context, const std::string& name, bool notify);
// Releases one use of a shared file (ReleaseSharedFileRef); in a rollback, with
// countedExisting, also the use that the count was started with.
void ReleaseSharedCount(TReplayContext& context, const std::string& file, bool countedExisting);
// Removes the font registration of an installed font and the loaded font.
void RemoveInstalledFont(TReplayContext& context, const std::string& valueName,
                         const std::string& fontFile);
