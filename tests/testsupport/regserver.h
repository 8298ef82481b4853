// The self-registering test library (tests/support/regserver_dll.c, a host shared object) put
// into a machine, so that LoadLibraryA and the callers of DllRegisterServer and
// DllUnregisterServer can be tested on real calls.
//
// Its exports leave a trace beside the library in the machine: DllRegisterServer appends the
// line "DllRegisterServer\n" to the file RegServerTracePath(dll) (creating it), and
// DllUnregisterServer deletes that file; both return S_OK. After SetRegServerFailing(dll,
// true) both return E_FAIL (0x80004005) and change nothing. The trace file and the fail marker
// are ordinary files of the machine, so they show in its snapshot.
#pragma once

#include <string>

namespace testsupport {

// The host path of the built test library.
std::string RegServerLibraryHostPath();

// Copies the test library into the current machine as the file winPath (code page 936; its
// folder must exist). Fails the test when it cannot.
void InstallRegServerLibrary(const std::string& winPath);

// The Windows path of the trace of the library installed at dllWinPath.
std::string RegServerTracePath(const std::string& dllWinPath);

// Makes the library installed at dllWinPath fail its exports (or work again).
void SetRegServerFailing(const std::string& dllWinPath, bool failing);

}  // namespace testsupport
