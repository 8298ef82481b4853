// The operations behind TUndoChanges::Replay that callers and tests may use on their own:
// the patient directory removal, unregistering a library, the INI section test and message
// processing while a program runs.
#pragma once

#include <string>

#include "undo/stringlist.h"

// The pause between two looks at a removed directory that Windows still shows. Tests put in
// one that does not wait; returns the previous one.
using TReplaySleep = void (*)(unsigned milliseconds);
TReplaySleep SetReplaySleep(TReplaySleep sleep);

// The directory remover of the replay (a TDirRemover; argument: the TSimpleStringList of
// removed directories). While a removed directory below dir is still reported as existing,
// waits in 250 ms steps, at most 20 times; then removes dir and, on success, adds it to the
// list. Returns whether dir was removed.
bool RemoveDirPatiently(const std::string& dir, void* removedDirs);

// Loads the library and calls its DllUnregisterServer; true when that returns a success code.
// A library that does not load, lacks the export or fails gives false; it is freed on every
// path where it was loaded.
bool CallDllUnregisterServer(const std::string& fileName);

// Whether the section of the INI file ("" = WIN.INI) holds no keys.
bool IniSectionIsEmpty(const std::string& section, const std::string& fileName);

// Handles every pending message of the program's windows.
void ProcessPendingMessages();
