// TUndoChanges::Replay: undoes the records newest first, each inside an error guard that
// shows the error under the caption "卸载" and goes on with the next record.
#include <chrono>
#include <thread>

#include "common/exception.h"
#include "common/fileattr.h"
#include "forms/app/application.h"
#include "forms/dialogs/messagebox.h"
#include "platform/shell32/notify.h"
#include "support/instfunc.h"
#include "undo/messages.h"
#include "undo/replay.h"
#include "undo/replaycontext.h"

namespace {

void SleepMilliseconds(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TReplaySleep replaySleep = SleepMilliseconds;

void UndoOne(TReplayContext& context, const TUndoRecord& record) {
  switch (record.Kind) {
    case ukRunProgram:
      UndoRunProgram(context, record);
      break;
    case ukRemovePath:
      UndoRemovePath(context, record);
      break;
    case ukRemoveFile:
      UndoRemoveFile(context, record);
      break;
    case ukRemoveProgmanEntry:
      UndoProgmanEntry(context, record);
      break;
    case ukRemoveIniKey:
      UndoIniKey(record);
      break;
    case ukRemoveIniSection:
      UndoIniSection(record);
      break;
    case ukRemoveRegKey:
    case ukEmptyRegValue:
    case ukRemoveRegKeyIfEmpty:
    case ukRemoveRegValue:
      UndoRegistry(context, record);
      break;
    case ukReleaseSharedFile:
      ReleaseSharedCount(context, record.String(0), record.Param & rsCountedExisting);
      break;
    case ukRemoveIniFileIfEmpty:
      UndoIniFile(context, record);
      break;
    default:  // kinds this program does not know are skipped
      break;
  }
}

// An error of one record makes the result false and, unless it is the silent abort, is
// shown; the replay goes on either way. Returns whether the record was undone.
bool UndoGuarded(TReplayContext& context, const TUndoRecord& record) {
  const bool before = context.Result;
  context.Result = true;
  try {
    UndoOne(context, record);
  } catch (const EAbort&) {
    context.Result = false;
  } catch (const std::exception& e) {
    context.Result = false;
    forms::MessageBoxA(nullptr, std::string(e.what()) + ".", UndoMessage(msgUninstallCaption),
                       forms::MB_OK | forms::MB_ICONERROR);
  }
  const bool ok = context.Result;
  context.Result = before && ok;
  return ok;
}

}  // namespace

TReplaySleep SetReplaySleep(TReplaySleep sleep) {
  TReplaySleep previous = replaySleep;
  replaySleep = sleep ? sleep : SleepMilliseconds;
  return previous;
}

void ReplaySleep(unsigned milliseconds) {
  replaySleep(milliseconds);
}

TReplayContext::~TReplayContext() {
  RemovedDirs.Clear();
  for (std::size_t i = 0; i < NotifyDirs.Count(); ++i)
    if (IsExistingDir(NotifyDirs[i]))
      win::SHChangeNotify(win::SHCNE_UPDATEDIR, win::SHCNF_PATHA | win::SHCNF_FLUSH,
                          NotifyDirs[i].c_str(), nullptr);
  NotifyDirs.Clear();
  if (Progman) Dde.Disconnect(Progman);
  if (ProgmanName) Dde.FreeStringHandle(ProgmanName);
}

bool TUndoChanges::Replay(bool uninstalling) {
  TReplayContext context(uninstalling);
  // The newest record is at the back; it is freed as soon as it is done, so an error that
  // escapes leaves the log holding exactly the records not yet undone.
  while (!records_.empty()) {
    const bool ok = UndoGuarded(context, records_.back());
    for (TUndoObserver* observer : observers_)
      observer->RecordUndone(records_.back(), ok);
    records_.pop_back();
  }
  return context.Result;
}

void UndoRunProgram(TReplayContext& context, const TUndoRecord& record) {
  if (!context.Uninstalling) return;
  unsigned long errorCode = 0;
  if (!ExecuteProgram(record.String(0), record.String(1), record.String(2),
                      (record.Param & rfNoWait) == 0, ProcessPendingMessages, errorCode))
    context.Result = false;
}

void ProcessPendingMessages() {
  if (forms::Application) forms::Application->ProcessMessages();
}
