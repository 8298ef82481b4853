// Registering an installed font file: its entry in WIN.INI (Windows NT) or in the registry's
// Fonts key (Windows 95 family), and loading it into the running session.
#pragma once

#include <string>

// Registers fontFile under fontName: the value is the bare file name when the file lies
// directly in the fonts folder (exactly AppendPathSep(FontsDir), letter case counts), else the
// full path; it is returned in fontValue. Registration failures are ignored. With addNow the
// font is loaded (AddFontResourceA, then WM_FONTCHANGE broadcast); a failure to load is
// offered with Abort/Retry/Ignore (Abort raises EAbort).
void RegisterFontFile(const std::string& fontFile, const std::string& fontName, bool addNow,
                      std::string& fontValue);

// Loads a registered font (its font value) into the running session and tells the windows;
// a failure is offered with Abort/Retry/Ignore (Abort raises EAbort).
void LoadFontFile(const std::string& fontValue);
