// winsim uninstall DIR LOG (or --program KEY, the log beside the listed uninstaller): loads
// an uninstall log file of the machine and replays it in uninstall mode, with the replay's
// message boxes (answerable through SETUP_SCRIPT and written to SETUP_TRANSCRIPT). Exits 0
// when every step succeeded, 1 otherwise.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "automation/driver.h"
#include "automation/transcript.h"
#include "common/exception.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/paths.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/program_list.h"
#include "programs/winsim/replay_app.h"
#include "undo/undolog.h"

namespace {

const char* const kKindNames[] = {
    "run program",           "remove path",          "remove file",
    "remove progman entry",  "remove INI key",       "remove INI section",
    "remove registry key",   "empty registry value", "remove registry key if empty",
    "remove registry value", "release shared file",  "remove INI file if empty",
};

// The log's Windows path: an absolute host path is reached through the machine's drives
// (or a drive mapped for this run); anything else is a Windows path in UTF-8.
std::string LogPathOf(const std::string& argument) {
  if (argument.empty() || argument[0] != '/') return win::Utf8ToAnsi(argument);
  const std::string path = win::MapHostPath(argument);
  if (path.empty()) throw std::runtime_error("no drive letter is free for " + argument);
  return path;
}

// The message with the log's Windows path (a drive mapped for the run) given as the user
// typed it.
std::string AsTyped(std::string message, const std::string& logPath, const std::string& typed) {
  const std::string mapped = win::AnsiToUtf8(logPath);
  for (std::size_t at = 0; (at = message.find(mapped, at)) != std::string::npos; at += typed.size())
    message.replace(at, mapped.size(), typed);
  return message;
}

// The record as one line: its kind and its non-empty strings.
std::string Describe(const TUndoRecord& record) {
  std::string line = record.Kind < std::size(kKindNames)
                         ? kKindNames[record.Kind]
                         : "unknown kind " + std::to_string(record.Kind) + " (skipped)";
  if (record.Kind >= ukRemoveRegKey && record.Kind <= ukRemoveRegValue) {
    static const char* const roots[] = {"HKCR", "HKCU", "HKLM", "HKU"};
    const std::uint32_t root = record.Param - 0x80000000u;
    line += root < std::size(roots) ? std::string(" ") + roots[root] : " (unknown root)";
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string s = record.String(i);
    if (!s.empty()) line += " \"" + win::AnsiToUtf8(s) + "\"";
  }
  return line;
}

struct TUninstallOptions {
  std::string dir, log, program;
};

int RunUninstall(const TUninstallOptions& o) {
  const bool byProgram = !o.program.empty();
  if (byProgram == !o.log.empty()) throw EUsage("give either PATH-OF-LOG or --program KEY");
  const auto lock = OpenMachineForReplay(o.dir);
  std::string logPath;
  if (byProgram) {
    // The log lies beside the uninstaller that the listing starts.
    const TListedProgram program = FindListedProgram(win::Utf8ToAnsi(o.program));
    logPath = UninstallLogOf(program.UninstallString);
    std::cout << "program " << win::AnsiToUtf8(program.DisplayName) << " (" << program.Root << "\\"
              << win::AnsiToUtf8(program.Key) << ")\n";
  } else {
    logPath = LogPathOf(o.log);
  }
  // How the messages name the log: as typed, or as the listing found it.
  const std::string logName = byProgram ? win::AnsiToUtf8(logPath) : o.log;

  const TReplayApplication application("winsim uninstall");

  TUndoChanges log;
  try {
    log.LoadFromFile(logPath);
  } catch (const EInOutError& e) {
    // The system's text alone ("拒绝访问。") does not say which file: name it as typed.
    std::cerr << "winsim uninstall: cannot read the uninstall log " << logName << ": "
              << win::AnsiToUtf8(e.Message()) << "\n";
    automation::RecordExit(1);
    return 1;
  } catch (const Exception& e) {
    std::cerr << "winsim uninstall: " << AsTyped(win::AnsiToUtf8(e.Message()), logPath, logName)
              << "\n";
    automation::RecordExit(1);
    return 1;
  }
  std::cout << "uninstall log " << logName << ": \"" << win::AnsiToUtf8(log.AppName) << "\"";
  if (!log.AppDir.empty()) std::cout << " in " << win::AnsiToUtf8(log.AppDir);
  std::cout << ", " << log.Count() << " records, undone newest first:\n";
  for (auto it = log.Records().rbegin(); it != log.Records().rend(); ++it)
    std::cout << "  " << Describe(*it) << "\n";

  const bool ok = log.Replay(true) && !automation::Failed();
  std::cout << (ok ? "uninstalled: every step succeeded\n"
                   : "uninstall incomplete: some steps failed\n");
  const int code = ok ? 0 : 1;
  automation::RecordExit(code);
  return code;
}

}  // namespace

void AddUninstallCommand(CLI::App& winsim, TRunCommand& run) {
  auto o = std::make_shared<TUninstallOptions>();
  CLI::App* c = cli::AddCommand(winsim, "uninstall",
                                "replay an uninstall log (DIR LOG, or DIR --program KEY)");
  c->add_option("DIR", o->dir, "the machine directory")->type_name("")->required();
  c->add_option("PATH-OF-LOG", o->log, "the uninstall log (a Windows path or a host path)")
      ->type_name("");
  c->add_option("--program", o->program, "the listing's key")->type_name("KEY");
  RunsAs(*c, run, [o] { return RunUninstall(*o); });
}
