// winsim recover DIR: rolls back an installation that was interrupted on the machine (setup
// killed, the power gone) from the machine's journal, as a cancel would have, under the
// machine's installation lock. Exits 0 when everything was taken back (or nothing was
// pending), 1 otherwise.
#include <ctime>
#include <iostream>
#include <memory>

#include "automation/transcript.h"
#include "platform/base/codepage.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/replay_app.h"
#include "undo/recover.h"

namespace {

std::string UtcText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

int RunRecover(const std::string& dir) {
  const auto lock = OpenMachineForReplay(dir);

  const TReplayApplication application("winsim recover");

  const TRecovery recovery = RecoverInterruptedInstall();
  int code = recovery.Complete ? 0 : 1;
  if (!recovery.Found) {
    std::cout << "no interrupted installation\n";
  } else {
    std::cout << "interrupted installation: \"" << win::AnsiToUtf8(recovery.Product) << "\" (pid "
              << recovery.Pid << ", begun " << UtcText(recovery.StartTime) << ")"
              << (recovery.Torn ? ", its journal ends in a torn entry" : "") << "\n"
              << "  " << recovery.Undone << " changes undone newest first, " << recovery.TempFiles
              << " further temporary files removed\n"
              << (recovery.Complete
                      ? "recovered: every change was taken back\n"
                      : "recovery incomplete: some steps failed; the journal stays\n");
  }
  automation::RecordExit(code);
  return code;
}

}  // namespace

void AddRecoverCommand(CLI::App& winsim, TRunCommand& run) {
  auto dir = std::make_shared<std::string>();
  CLI::App* c =
      cli::AddCommand(winsim, "recover", "roll back an installation that was interrupted");
  c->add_option("DIR", *dir, "the machine directory")->type_name("")->required();
  RunsAs(*c, run, [dir] { return RunRecover(*dir); });
}
