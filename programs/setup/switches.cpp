/*
 * Splits setup's command line in two, parses one part and hands the other back untouched.
 * Arguments that begin with "-" are matched against the options bound to the fields of
 * TSetupSwitches, while the rest go to windowsArgs unparsed. The environment is read only after a
 * successful parse, so it can turn unattended mode on but not off.
 */
#include "programs/setup/switches.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "programs/cli/commandline.h"

namespace {

const char kDescription[] =
    "usage: setup [--unattended [--accept-license] [--restart]] [--log FILE] [--count-checks]\n"
    "             [/SL FILE OFFSET1 OFFSET2] [/DIR=PATH] [/GROUP=NAME]\n"
    "\n"
    "Installs the package whose SETUP.0 lies beside the program (usually started as\n"
    "SETUP.EXE in the folder mksetup --dist made) into an emulated Windows machine.";

const char kNotes[] =
    "Windows switches:\n"
    "  /SL FILE OFFSET1 OFFSET2  single-file mode: the setup data lies in FILE at OFFSET1,\n"
    "                            the file data at OFFSET2 (the first four arguments)\n"
    "  /DIR=PATH                 the application directory the wizard proposes\n"
    "  /GROUP=NAME               the program group the wizard proposes\n"
    "\n"
    "Environment:\n"
    "  WINSIM_MACHINE        the machine directory (default: a machine under\n"
    "                        ${XDG_DATA_HOME:-~/.local/share}/anzhuang/machine, made on first "
    "use)\n"
    "  SETUP_UNATTENDED=1    the same as --unattended\n"
    "  SETUP_SCRIPT          an automation script that drives the windows (docs/automation.md)\n"
    "  SETUP_TRANSCRIPT      a file that receives every box, window and page as JSON lines\n"
    "  SETUP_SCRIPT_TIMEOUT  seconds a script command may wait (default 30)\n"
    "  WINSIM_HOST_PROGRAMS  how a package's programs run: sandbox (default), off or trusted\n"
    "  QT_QPA_PLATFORM       offscreen runs setup without a display (with SETUP_SCRIPT)\n"
    "\n"
    "Unattended runs:\n"
    "  WINSIM_MACHINE=DIR dist/SETUP.EXE --unattended --accept-license --log run.jsonl\n"
    "  QT_QPA_PLATFORM=offscreen SETUP_SCRIPT=script.txt WINSIM_MACHINE=DIR dist/SETUP.EXE\n"
    "\n"
    "Exit codes: 0 installed and finished, 1 setup ended without a completed installation,\n"
    "2 misused before start-up (no display, no machine, an unreadable script, a bad switch).\n"
    "Machines: winsim --help. Packages: mksetup --help, winsim verify --help.\n"
    "Docs: docs/setup.md, docs/tutorial.md, docs/automation.md.";

}  // namespace

std::optional<int> ReadSetupSwitches(int argc, char** argv, TSetupSwitches& switches,
                                     std::vector<std::string>& windowsArgs) {
  auto app = cli::MakeApp("setup", kDescription);
  app->footer(kNotes);
  app->add_flag("--unattended", switches.Unattended,
                "install with every page's defaults, offscreen, without a script");
  app->add_flag("--accept-license", switches.AcceptLicense,
                "accept the license page in an unattended run");
  app->add_flag("--restart", switches.Restart,
                "restart Windows when the installation asks for it (unattended)");
  app->add_option("--log", switches.LogFile, "the transcript and every change, as JSON lines")
      ->type_name("FILE");
  app->add_flag("--count-checks", switches.CountChecks,
                "print how many cancel check points the run passed");

  std::vector<std::string> own;
  // Replaces whatever the caller's vector held. With argc 0 the range is empty, so argv[0] is not
  // taken as a program name.
  windowsArgs.assign(argv, argv + (argc > 0 ? 1 : 0));
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // This has to be tested by name: it starts with a slash and would otherwise end up among the
    // Windows arguments.
    if (!std::strcmp(arg, "/?")) {
      own.push_back("--help");
    } else if (arg[0] == '-') {
      own.push_back(arg);
      // FILE has no dash of its own, so it is taken along here and skipped by the loop: "--log
      // run.jsonl /DIR=C:\APP" puts the first two into own and only "/DIR=C:\APP" into
      // windowsArgs. A "--log" at the very end goes in alone and is left to the parser.
      // "--log=FILE" is a single argument and needs no look-ahead.
      if (!std::strcmp(arg, "--log") && i + 1 < argc) own.push_back(argv[++i]);
    } else {
      windowsArgs.push_back(arg);
    }
  }
  // Tests whether a code is present, not its value, so the 0 after --help ends setup as well.
  if (auto code = cli::Parse(*app, own)) return code;
  const char* unattended = std::getenv("SETUP_UNATTENDED");
  // Only the exact text "1" counts; "true" or "01" changes nothing.
  if (unattended && !std::strcmp(unattended, "1")) switches.Unattended = true;
  return std::nullopt;
}
