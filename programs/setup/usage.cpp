// The texts of setup --help and setup --version.
#include "programs/setup/usage.h"

#include <cstring>

#ifndef ANZHUANG_VERSION
// The value must be a string literal, because kVersion joins it to its neighbours at compile time.
#define ANZHUANG_VERSION "unknown"
#endif

namespace {

// With the fallback this reads "setup (anzhuang) unknown". The newline is part of the text, as in
// kHelp, so a caller can print either one as it is.
const char kVersion[] = "setup (anzhuang) " ANZHUANG_VERSION "\n";

const char kHelp[] =
    "usage: setup [/SL FILE OFFSET1 OFFSET2] [/DIR=PATH] [/GROUP=NAME]\n"
    "       setup --help | --version\n"
    "\n"
    "Installs the package whose SETUP.0 lies beside the program (usually started as\n"
    "SETUP.EXE in the folder mksetup --dist made) into an emulated Windows machine.\n"
    "\n"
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
    "  SETUP_SCRIPT          an automation script that drives the windows (docs/automation.md)\n"
    "  SETUP_TRANSCRIPT      a file that receives every box, window and page as JSON lines\n"
    "  SETUP_SCRIPT_TIMEOUT  seconds a script command may wait (default 30)\n"
    "  QT_QPA_PLATFORM       offscreen runs setup without a display (with SETUP_SCRIPT)\n"
    "\n"
    "An unattended run:\n"
    "  QT_QPA_PLATFORM=offscreen SETUP_SCRIPT=script.txt WINSIM_MACHINE=DIR dist/SETUP.EXE\n"
    "\n"
    "Exit codes: 0 installed and finished, 1 setup ended without a completed installation,\n"
    "2 misused before start-up (no display, no machine, an unreadable script).\n"
    "Machines: winsim --help. Packages: mksetup --help. Docs: docs/setup.md, docs/tutorial.md.\n";

}  // namespace

// Scans from left to right and stops at the first match, so "--version --help" yields the version
// text. When nothing matches, text keeps the value the caller gave it.
bool UsageRequested(int argc, char** argv, std::string& text) {
  // Starts behind the program name; with argc 0 or 1 the loop does not run.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Whole arguments are compared, case included, so "--help=all" or "--HELP" does not match. The
    // position does not matter: a match counts even where it stands as the value of another
    // switch, such as the FILE after /SL.
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h") || !std::strcmp(arg, "/?")) {
      text = kHelp;
      return true;
    }
    if (!std::strcmp(arg, "--version")) {
      text = kVersion;
      return true;
    }
  }
  return false;
}
