// The calls the conformance probe makes: Windows' own when built with mingw-w64 for Wine, the
// platform layer's otherwise. The case code is the same for both.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/base/wintypes.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/filetime.h"
#include "platform/kernel32/find.h"
#include "platform/kernel32/moveex.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/profile.h"
using namespace win;
#endif
