// Directory constants: {app}, {sys}, {group}, {%NAME} and the others in paths and values of
// the setup data, replaced by their current values at the moment of use.
#pragma once

#include <string>

#include "setup/state.h"

// Replaces every known constant of text with its value from the state. "{{" gives a literal
// "{"; unknown names, "{}" and unmatched braces stay as written. A constant that joins
// backslashes swallows the "\" that follows a value ending in "\". Raises Exception
// "内部错误 C100" for {group} or a shell-folder constant (other than {fonts}) whose folder is
// empty.
std::string ExpandConstants(const TSetupState& state, const std::string& text);

// The same over the global start-up state; the second form takes a record's NUL-terminated
// string.
std::string ExpandConstants(const std::string& text);
std::string ExpandConstants(const char* text);

// Whether the constant {name} stands for a folder by its full path (X:\... or \\...): every
// folder constant but "sd", which is a drive without its backslash. "groupname", "\" and
// environment variables name no folder.
bool IsFullPathConstant(const std::string& name);
