// ShellExecuteA: opening a document with the program the machine's registry associates with
// its extension, or starting a program file. Opened documents are recorded in the event log
// state/documents.log.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/user32/messages.h"

namespace win {

using HINSTANCE = std::uintptr_t;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Results below 33 are errors (Windows' SE_ERR_ numbers, some shared with ERROR_ codes).
constexpr HINSTANCE SE_ERR_FNF = 2;
constexpr HINSTANCE SE_ERR_PNF = 3;
constexpr HINSTANCE SE_ERR_ACCESSDENIED = 5;
constexpr HINSTANCE SE_ERR_OOM = 8;
constexpr HINSTANCE SE_ERR_BAD_FORMAT = 11;  // ERROR_BAD_FORMAT: not a program that can run
constexpr HINSTANCE SE_ERR_SHARE = 26;
constexpr HINSTANCE SE_ERR_NOASSOC = 31;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// Opens `file` with `verb` (null or empty: the class's default verb, else "open"), relative
// to `directory` (null or empty: the current directory), which is also the started program's
// working directory.
// - A program file (.exe, .com, .bat, .cmd, .pif) opened with the default or "open" verb is
//   started through CreateProcessA with `parameters`; a bare name is searched as
//   CreateProcessA searches it.
// - Any other file is a document: HKCR\.ext names its class, HKCR\class\shell\verb\command
//   the command that opens it ("%1" and "%L" become the document's full path, "%*" the
//   parameters, "%%" a percent sign, "%2" to "%9" nothing; without "%1" or "%L" the path is
//   appended). When the command's program is a host program of the machine (ELF or "#!"
//   script) it really runs (in the sandbox, as CreateProcessA runs it); when it is a
//   Windows program (a PE file such as the machine's NOTEPAD.EXE) it cannot run here, and the
//   shell records the opening only. Either way a line `VERB "DOCUMENT" COMMAND` (UTF-8) goes
//   to state/documents.log.
// Returns a value above 32 on success. Errors: SE_ERR_FNF (no file, or the associated
// program is missing), SE_ERR_PNF (no folder), SE_ERR_NOASSOC (no class or no command for
// the verb, also for a folder), SE_ERR_BAD_FORMAT (a program file that cannot run here),
// SE_ERR_SHARE, SE_ERR_ACCESSDENIED (also when the log cannot be written for a program that
// only records), SE_ERR_OOM. The last error is set to the matching ERROR_ code
// (ERROR_NO_ASSOCIATION for SE_ERR_NOASSOC). The owner window and the show command change
// nothing here: no window appears.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int showCommand);

// The host path of the log of opened documents.
std::string DocumentLogPath();

}  // namespace win
