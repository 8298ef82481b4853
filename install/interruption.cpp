// The installation lock, the recovery before setup starts and the stop signals.
#include "install/interruption.h"

#include "common/msgbox.h"
#include "forms/app/application.h"
#include "forms/core/hooks.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "platform/machine/installjournal.h"
#include "undo/recover.h"

std::unique_ptr<win::InstallLock> TakeInstallLock() {
  auto lock = std::make_unique<win::InstallLock>();
  if (lock->Held()) return lock;
  ShowMessageBox(EngineMessage(msgAnotherSetupRunning), "", mkStop, MB_OK);
  return nullptr;
}

bool RecoverInterruptedInstallation() {
  win::JournalHeader header;
  if (!win::InstallJournalPresent(header)) return true;  // the lock is ours
  ShowMessageBox(FormatEngineMessage(msgInterruptedFound, header.Product), "", mkInfo, MB_OK);
  if (RecoverInterruptedInstall().Complete) return true;
  ShowMessageBox(EngineMessage(msgInterruptedNotRecovered), "", mkStop, MB_OK);
  return false;
}

TStopSignalHandler::TStopSignalHandler() : watch_(signals_.ReadFd(), [this] { OnSignals(); }) {}

void TStopSignalHandler::OnSignals() {
  while (const int signal = signals_.Take()) {
    // A cancel on its way, or a rollback that has begun, is never cut short.
    if (InstallForm && (InstallForm->CancelRequested || InstallForm->RollingBack)) continue;
    forms::ReportEvent("signal", {{"signal", host::StopSignals::Name(signal)}});
    if (InstallForm && !InstallForm->InstallFinished) {
      InstallForm->CancelRequested = true;
    } else {
      stopped_ = true;
      forms::Application->Terminate();
    }
    forms::Application->EndModalWaits();
  }
}
