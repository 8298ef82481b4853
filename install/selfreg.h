// Self-registration of an installed library: calling its DllRegisterServer.
#pragma once

#include <string>

// Loads the library, calls its DllRegisterServer and frees it, until that succeeds (a result
// that is not negative) or the user chooses Ignore in the prompt that names what failed
// (loading, the missing export or the negative result). Abort raises EAbort.
void SelfRegisterLibrary(const std::string& fileName);
