// Self-registration of an installed library: calling its DllRegisterServer.
#pragma once

#include <string>

// Calls the library's DllRegisterServer (in a process of its own), until that succeeds (a result
// that is not negative) or the user chooses Ignore in the prompt that names what failed
// (loading, the missing export or the negative result). Abort raises EAbort.
void SelfRegisterLibrary(const std::string& fileName);
