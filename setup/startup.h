// Start-up: the command line, reading and checking the setup data file into the global
// state, the version checks, and the boxes that end the program before any window exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/state.h"

// Runs start-up over SetupState(): every step from the platform test through the setup data
// to the directory discovery, which creates the temporary directory last. Returns normally
// or raises (EAbort after a message was shown).
void StartUp();
void StartUp(TSetupState& state);

// Evaluates the command line (args[0] the program's own file, then the arguments) into the
// state: "/SL file offset1 offset2" (exactly, and only with at least four arguments),
// "/DIR=" and "/GROUP=" (prefix without regard to case, the last one wins); SourceDir ends
// without a backslash unless it is a root. Raises Exception for an offset that is no integer.
void ParseCommandLine(const std::vector<std::string>& args, TSetupState& state);

// The run-time's integer conversion: optional blanks and sign, decimal digits or "$" and
// hexadecimal digits, within 32 bits. Raises Exception naming the text otherwise.
std::int32_t StrToInt(const std::string& text);

// Reads the setup data file named by the state (steps from the file's existence to the last
// entry list) and fills the state's header, texts, entry lists, NeedRestart and IconsWanted.
void LoadSetupDataFile(TSetupState& state);

// The icon step and the group page are needed: icons to make, or an uninstall icon that is
// forced or that Program Manager needs.
bool IconsWantedFor(const TSetupState& state, bool newShell);

// Shows the text in an mkStop box and raises the silent abort.
[[noreturn]] void AbortWithMessage(const std::string& text);
// Formats the text's one "%s" with the version word's text and aborts with it.
[[noreturn]] void AbortWithVersionMessage(const std::string& format, std::uint16_t version);

// The last-resort error box: "." appended when the last byte sorts after "." (not after a
// full-width "。", "！" or "？"), caption "错误", the error icon, no owner window.
void ShowExceptionBox(const std::string& text);
