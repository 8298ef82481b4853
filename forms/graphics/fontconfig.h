// The font configuration that makes "宋体" resolve to a Song-style CJK font: found beside
// the real program file (a link such as SETUP.EXE still finds it) or, failing that, the copy
// built into the program, written to a private temporary file.
#pragma once

#include <string>

namespace forms {

// Sets FONTCONFIG_FILE for the rest of the process; call before the Qt application exists.
// Returns the path used.
std::string PrepareFontConfiguration();
// The configuration file for a program in `programDir`: its fonts.conf when there is one,
// else a temporary copy of the built-in text (kept until the process ends).
std::string FontConfigurationPath(const std::string& programDir);
// The configuration text built into the program.
const std::string& BuiltInFontConfiguration();

}  // namespace forms
