#include "programs/winsim/replay_app.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "automation/driver.h"
#include "automation/start.h"
#include "forms/app/application.h"
#include "platform/machine/machine.h"
#include "undo/messages.h"

namespace {

// Qt needs a platform: without a display the boxes live offscreen. True when chosen here.
bool UseOffscreenWithoutDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
    return false;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}

}  // namespace

std::unique_ptr<win::InstallLock> OpenMachineForReplay(const std::string& dir) {
  win::SetCurrentMachine(win::Machine::Open(dir));
  win::CurrentMachine().RequireWritable();
  auto lock = std::make_unique<win::InstallLock>();
  if (!lock->Held())
    throw std::runtime_error("another installation program is running on this machine");
  return lock;
}

TReplayApplication::TReplayApplication(const std::string& command) {
  const bool offscreen = UseOffscreenWithoutDisplay();
  application_ = std::make_unique<forms::TApplication>(argc_, argv_);
  application_->SetTitle(UndoMessage(msgUninstallCaption));
  if (!automation::Start() && offscreen) {
    // Nobody could answer a box that nobody sees: take the default buttons.
    std::cerr << command
              << ": no display and no SETUP_SCRIPT: message boxes take their default buttons\n";
    automation::StartScript("");
  }
}

TReplayApplication::~TReplayApplication() = default;
