// The install sequence: the steps in their order with the status texts and cancel check
// points, the end of a successful installation, and the failure handling (error boxes,
// removal of the uninstall files, rollback, termination).
#include "common/exception.h"
#include "common/msgbox.h"
#include "forms/app/application.h"
#include "install/cancel.h"
#include "install/directories.h"
#include "install/enginemessages.h"
#include "install/extractfiles.h"
#include "install/inisettings.h"
#include "install/installform.h"
#include "install/programicons.h"
#include "install/regsettings.h"
#include "install/uninstallfiles.h"
#include "install/uninstalllisting.h"
#include "platform/kernel32/files.h"
#include "setup/finish.h"
#include "setup/state.h"
#include "undo/undokind.h"

namespace {

bool HasOption(std::uint16_t option) {
  return (SetupState().SetupHeader.Options & option) != 0;
}

// Shows what ended the installation: the error in the standard error box, then that setup
// did not complete. The silent abort shows nothing.
void ReportFailure(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  if (InstallForm) InstallForm->FlushProgressPaint();  // the box stands over the window as it is
  forms::Application->ShowException(e);
  ShowMessageBox(EngineMessage(msgSetupNotCompleted), "", mkStop, MB_OK);
}

// The machine's journal of this installation, begun before its first change. Its first
// intent is setup's temporary folder, which a recovery removes as FinishUp would have.
void BeginJournal(TInstallForm& form) {
  const TSetupState& state = SetupState();
  form.Journal.Begin(form.UndoLog, state.SetupHeader.ProductName);
  if (!state.TempDir.empty())
    form.Journal.Intent(ukRemovePath, {state.TempDir}, pfIsDir | pfDeleteFiles | pfRecurse);
}

// The directories that a rollback of the log removes, in the order it tries them.
std::vector<std::string> DirsRemovedByRollback(const TUndoChanges& log) {
  std::vector<std::string> dirs;
  for (auto record = log.Records().rbegin(); record != log.Records().rend(); ++record)
    if (record->Kind == ukRemovePath && (record->Param & pfIsDir) &&
        !(record->Param & pfUninstallOnly))
      dirs.push_back(record->String(0));
  return dirs;
}

// Folders left for the end have no record: the empty ones go first, or the directories
// around them could not be removed by the replay. One that held files of the installation
// is empty only after the replay: it goes then, and the directories the replay had to leave
// because of it after it.
void RollBack(TUndoChanges& log) {
  TSetupState& state = SetupState();
  RemoveDirsAtEnd(state);
  const std::vector<std::string> dirs =
      state.RemoveAtEndDirs.empty() ? std::vector<std::string>() : DirsRemovedByRollback(log);
  log.Replay(false);
  if (dirs.empty()) return;
  RemoveDirsAtEnd(state);
  for (const std::string& dir : dirs)
    win::RemoveDirectoryA(dir);
}

}  // namespace

void TInstallForm::RunInstallSequence() {
  const TSetupState& state = SetupState();
  // The end of a step: its journal entries reach the device, then the cancel check.
  const auto stepDone = [this] {
    Journal.Sync();
    CheckForCancel();
  };
  try {
    BeginJournal(*this);
    DeleteBeforeInstall();
    stepDone();
    LogLaterDeletions();
    stepDone();
    ShowStatus(EngineMessage(msgStatusCreatingDirs));
    MakeDirectories();
    stepDone();
    if (HasOption(hoMakeUninstaller)) {
      PickUninstallNames();
      Run.ListingWritten = AddUninstallListing();
    }
    ShowStatus(EngineMessage(msgStatusExtractingFiles));
    ExtractAllFiles();
    ShowFilename("");
    stepDone();
    if (!state.NoIconsChosen && state.IconsWanted) {
      ShowStatus(EngineMessage(msgStatusCreatingIcons));
      MakeProgramIcons();
    }
    stepDone();
    if (state.SetupHeader.IniCount != 0) {
      ShowStatus(EngineMessage(msgStatusCreatingIni));
      WriteIniSettings();
    }
    stepDone();
    if (state.SetupHeader.RegCount != 0) {
      ShowStatus(EngineMessage(msgStatusCreatingRegistry));
      WriteRegistrySettings();
    }
    stepDone();
    if (HasOption(hoMakeUninstaller)) {
      ShowStatus(EngineMessage(msgStatusSavingUninstall));
      LogLaterPrograms();
      if (HasOption(hoOwnAppDir)) UndoLog.AppDir = state.InstallDir;
      UndoLog.SaveToFile(Run.UninstallLogPath);
    }
    Run.Completed = true;
    UndoLog.Clear();  // the changes stay: nothing is undone
    Journal.End();
    InstallFinished = true;
    Close();
    forms::PostMessage(BackgroundWindow(this), WM_STARTNEXTSTEP);
  } catch (const std::exception& e) {
    // Whatever happens while failing, the program ends; no stop signal cuts it short.
    RollingBack = true;
    try {
      ReportFailure(e);
      if (!Run.Completed) {
        // Nothing that fails while these files go may keep the replay from running.
        try {
          if (Run.UninstallerWritten) win::DeleteFileA(Run.UninstallerPath);
          if (Run.LogFileCreated) win::DeleteFileA(Run.UninstallLogPath);
        } catch (const std::exception&) {
        }
        RollBack(UndoLog);
      }
      Journal.End();  // rolled back: nothing is left to recover
    } catch (const std::exception& during) {
      forms::Application->HandleException(during);
    }
    forms::Application->Terminate();
  }
}
