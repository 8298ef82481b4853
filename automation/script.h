// The automation script (SETUP_SCRIPT): UTF-8 text, one command per line, "#" lines are
// comments, arguments separated by blanks, double quotes around an argument with blanks
// (inside them every character stands for itself until the closing quote).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace automation {

// One bad line of a script: its number and what is wrong with it.
struct TScriptFault {
  int Line = 0;
  std::string Message;
  bool operator==(const TScriptFault& other) const {
    return Line == other.Line && Message == other.Message;
  }
};

// A faulty script: Line is the first bad line (0 when no line is concerned), Faults every bad
// line; what() names each fault with its line, one per line of text.
class EScriptError : public std::runtime_error {
 public:
  EScriptError(int line, const std::string& message);
  explicit EScriptError(std::vector<TScriptFault> faults);
  int Line;
  std::vector<TScriptFault> Faults;
};

struct TScriptCommand {
  int Line = 0;
  std::string Name;               // "answer", "wait", "click", ...
  std::vector<std::string> Args;  // UTF-8
  std::string Source;             // the line as written
};

// Splits one line into its arguments; quoted and unquoted runs written together form one
// argument ("C:\Program Files" quoted in the middle of a word). Throws EScriptError (line 0)
// for a quote that is not closed.
std::vector<std::string> SplitScriptLine(const std::string& line);

// Parses and checks a whole script: known command, argument count, button, key and number
// arguments. Throws EScriptError listing every bad line, so that one run shows them all.
std::vector<TScriptCommand> ParseScript(const std::string& text);

}  // namespace automation
