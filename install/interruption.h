// Setup and interruptions: the machine's installation lock (one installation at a time),
// the recovery of an installation that a kill interrupted, and the stop signals (SIGINT,
// SIGTERM, SIGHUP), which cancel a running installation and otherwise end setup.
#pragma once

#include <memory>

#include "forms/app/readwatch.h"
#include "platform/host/signals.h"
#include "platform/machine/installlock.h"

// Takes the current machine's installation lock for the rest of the run. When another
// setup (or winsim uninstall, winsim recover) holds it, shows "另一个安装程序正在运行。..."
// (mkStop) and returns null; nothing is changed then.
std::unique_ptr<win::InstallLock> TakeInstallLock();

// When the machine holds the journal of an interrupted installation: says so (mkInfo) and
// rolls it back. False when something could not be taken back (shown in a box, mkStop);
// the journal then stays for the next try. The caller holds the installation lock.
bool RecoverInterruptedInstallation();

// Catches the stop signals while it lives. A signal during an installation is a confirmed
// cancel: the transcript gets {"event":"signal","signal":"SIGINT"}, every box or dialog that
// waits is declined, and the next check point raises the silent abort; further signals (the
// cancel is on its way, the rollback has begun) are ignored. Outside an installation a signal ends
// setup as leaving it would (the message loop ends and FinishUp runs).
class TStopSignalHandler {
 public:
  TStopSignalHandler();
  // A signal ended setup outside an installation.
  bool Stopped() const { return stopped_; }

 private:
  void OnSignals();
  host::StopSignals signals_;
  forms::TReadWatch watch_;  // after signals_: it stops watching before the pipe closes
  bool stopped_ = false;
};
