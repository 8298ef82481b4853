/*
 * Turns the text of a script into a list of checked commands. ParseScript cuts it into lines, and
 * ParseCommand splits each into words, looks the first up in kCommands and has the arguments
 * checked. Faults are gathered and thrown together at the end, so a caller gets either the
 * complete list or an EScriptError. The driver depends on these checks: it reads arguments by
 * position and converts numbers without testing them again.
 */
#include "automation/script.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "forms/dialogs/messageboxflags.h"

namespace automation {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string Lower(std::string s) {
  // The character goes through unsigned char because tolower is undefined for negative values.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The argument counts leave out the command's own name; usage is the text shown when they do not
// fit.
struct CommandShape {
  const char* name;
  size_t minArgs;
  size_t maxArgs;
  const char* usage;
};

// Names match exactly, in lower case. A new row also needs its branch in the driver's Try, which
// takes any name it does not know for a command on a control.
constexpr CommandShape kCommands[] = {
    {"answer", 1, 2, "answer BUTTON [TEXT]"},
    {"wait", 1, 1, "wait CAPTION"},
    {"click", 1, 1, "click CONTROL"},
    {"set", 2, 2, "set CONTROL TEXT"},
    {"check", 2, 2, "check CONTROL on|off"},
    {"key", 1, 1, "key Enter|Escape|Tab"},
    {"wait-progress", 1, 1, "wait-progress N"},
    {"select", 2, 2, "select CONTROL TEXT"},
    {"read", 1, 1, "read CONTROL"},
    {"picture", 1, 1, "picture FILE.png"},
    {"wait-file", 1, 1, "wait-file HOSTPATH"},
    {"cancel-at-check", 1, 1, "cancel-at-check N"},
};

// What is wrong with the arguments of a command of the right shape; empty when nothing is.
std::string ArgumentFault(const TScriptCommand& c) {
  // Every row of kCommands asks for at least one argument, and "check" for two, so these accesses
  // are within range.
  const std::string& a0 = c.Args[0];
  if (c.Name == "answer" && forms::ButtonIdFromName(a0) == 0)
    return "unknown button '" + a0 + "' (ok, cancel, abort, retry, ignore, yes or no)";
  if (c.Name == "check" && c.Args[1] != "on" && c.Args[1] != "off")
    return "check wants on or off, not '" + c.Args[1] + "'";
  if (c.Name == "key") {
    std::string k = Lower(a0);
    if (k != "enter" && k != "escape" && k != "tab")
      return "unknown key '" + a0 + "' (Enter, Escape or Tab)";
  }
  if (c.Name == "wait-progress" || c.Name == "cancel-at-check") {
    // Ten digits at most keep stoll from overflowing; the comparison after it then refuses a
    // ten-digit number such as 2147483648.
    bool digits =
        !a0.empty() && a0.size() <= 10 &&
        std::all_of(a0.begin(), a0.end(), [](unsigned char ch) { return std::isdigit(ch); });
    if (!digits || std::stoll(a0) > 2147483647LL)
      return c.Name + " wants a whole number, not '" + a0 + "'";
    // The driver uses 0 for "no such command".
    if (c.Name == "cancel-at-check" && std::stoll(a0) == 0)
      return "cancel-at-check counts check points from 1, not 0";
  }
  return "";
}

}  // namespace

namespace {

void AppendFaultText(std::string& text, int line, const std::string& message) {
  if (line > 0) text.append("SETUP_SCRIPT line ").append(std::to_string(line)).append(": ");
  text += message;
}

std::string FaultText(int line, const std::string& message) {
  std::string text;
  AppendFaultText(text, line, message);
  return text;
}

std::string FaultsText(const std::vector<TScriptFault>& faults) {
  std::string text;
  for (const TScriptFault& f : faults) {
    // Compares addresses, not contents, so a later fault equal to the first still gets its line
    // break.
    if (&f != &faults.front()) text += '\n';
    AppendFaultText(text, f.Line, f.Message);
  }
  return text;
}

}  // namespace

EScriptError::EScriptError(int line, const std::string& message)
    : std::runtime_error(FaultText(line, message)), Line(line), Faults{{line, message}} {}

// The text and Line are taken from the faults before the last initializer moves them away; Line
// must stay declared ahead of Faults for that.
EScriptError::EScriptError(std::vector<TScriptFault> faults)
    : std::runtime_error(FaultsText(faults)),
      Line(faults.empty() ? 0 : faults.front().Line),
      Faults(std::move(faults)) {}

namespace {

// Splits a line into args; false, with the fault's text, for a quote that is not closed.
bool SplitLine(const std::string& line, std::vector<std::string>& args, std::string& fault) {
  // A quote may open in the middle of a word: C:\"My Files"\a becomes the single argument C:\My
  // Files\a. There is no escape character, so an argument cannot contain a double quote.
  size_t i = 0, n = line.size();
  while (true) {
    while (i < n && Blank(line[i]))
      ++i;
    if (i >= n) break;
    std::string arg;
    while (i < n && !Blank(line[i])) {
      if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
          fault = "a double quote is not closed";
          return false;
        }
        arg.append(line, i + 1, close - i - 1);
        i = close + 1;
      } else {
        arg += line[i++];
      }
    }
    // Added even when empty, so that "" can stand for an empty text, as in clearing a field with
    // "set".
    args.push_back(arg);
  }
  return true;
}

// Parses one command line (not blank, not a comment) into c; false, with the fault's text,
// for a bad one. A script of many bad lines is told in one error, so a bad line is no
// exception of its own.
bool ParseCommand(const std::string& line, size_t first, int lineNo, TScriptCommand& c,
                  std::string& fault) {
  c.Line = lineNo;
  c.Source = line.substr(first);
  std::vector<std::string> words;
  if (!SplitLine(line, words, fault)) return false;
  // The caller passes no blank line, so there is at least one word.
  c.Name = words[0];
  c.Args.assign(words.begin() + 1, words.end());
  const CommandShape* shape = nullptr;
  for (const CommandShape& s : kCommands)
    if (c.Name == s.name) {
      shape = &s;
      break;
    }
  if (!shape)
    fault = "unknown command '" + c.Name + "'";
  else if (c.Args.size() < shape->minArgs || c.Args.size() > shape->maxArgs)
    fault = std::string("usage: ") + shape->usage;
  else
    fault = ArgumentFault(c);
  return fault.empty();
}

}  // namespace

std::vector<std::string> SplitScriptLine(const std::string& line) {
  std::vector<std::string> args;
  std::string fault;
  if (!SplitLine(line, args, fault)) throw EScriptError(0, fault);
  return args;
}

std::vector<TScriptCommand> ParseScript(const std::string& text) {
  std::vector<TScriptCommand> commands;
  std::vector<TScriptFault> faults;
  size_t pos = 0;
  int lineNo = 0;
  // For a text shorter than three bytes the comparison just finds a difference.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;  // a byte order mark
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank lines and comments count too, so the numbers match those in an editor.
    ++lineNo;
    // Lets files with CR LF line ends through; otherwise the CR would stick to the last argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    TScriptCommand command;
    std::string fault;
    if (ParseCommand(line, first, lineNo, command, fault))
      commands.push_back(std::move(command));
    else
      faults.push_back({lineNo, fault});
    // Ends the loop after a last line that has no line feed.
    if (end == text.size()) break;
  }
  if (!faults.empty()) throw EScriptError(std::move(faults));
  return commands;
}

}  // namespace automation
