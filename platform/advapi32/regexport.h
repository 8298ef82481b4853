// The registry as REGEDIT4 text, sorted so that equal registries give equal texts: what
// `winsim reg export` prints and what `winsim snapshot` shows of the registry.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

// The key root\subKey and everything below it as the bytes of a REGEDIT4 file: "REGEDIT4",
// a blank line, then every key as [HKEY_...\path] followed by its values and a blank line.
// Keys come in enumeration order (by name, case ignored), values sorted by name with the
// default value (@) first. Texts are code page 936, lines end with CR LF. REG_SZ is written as
// "text" (backslash and quote escaped), REG_DWORD as dword:xxxxxxxx, REG_BINARY as hex:..,
// every other type (and a REG_SZ that a quoted text cannot hold exactly) as hex(N):..; long
// hex lines are continued with a backslash as regedit does.
//
// For a snapshot of the whole machine use ExportMachineRegistry(). Both read with the rights
// of the current machine's user (reading is never refused). A missing key gives "" with the
// last error set to the registry's error code (ERROR_FILE_NOT_FOUND).
std::string ExportRegistryText(HKEY root, const std::string& subKey);

// HKEY_LOCAL_MACHINE (which holds HKEY_CLASSES_ROOT), HKEY_CURRENT_USER and HKEY_USERS, in
// this order, as one REGEDIT4 text.
std::string ExportMachineRegistry();

// The name REGEDIT4 gives a root key ("HKEY_LOCAL_MACHINE", ...); "" for another handle.
const char* RootKeyName(HKEY root);

}  // namespace win
