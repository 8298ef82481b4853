// The Program Manager command language: one or more bracketed commands in one text, such as
// [CreateGroup("Tools")][AddItem("C:\Program Files\t.exe" /x,Tool,,,,,C:\T)].
#pragma once

#include <string>
#include <vector>

namespace win {

struct ProgmanCommand {
  std::string name;               // as written; compared without regard to case
  std::vector<std::string> args;  // "Name" and "Name()" have none; "Name(,)" has two empty
};

// Splits a command text into its commands. Each command is "[" name ["(" arguments ")"] "]";
// blanks may stand between the parts. Arguments are separated by commas outside double
// quotes and trimmed; an argument that is one quoted text stands for the text inside the
// quotes, any other keeps its quotes (a quoted program path followed by its parameters).
// Returns false, with commands empty, for a malformed text (no command at all, a missing
// bracket or parenthesis, an unterminated quote, a name that is not a word).
bool ParseProgmanCommands(const std::string& text, std::vector<ProgmanCommand>& commands);

}  // namespace win
