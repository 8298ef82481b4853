/*
 * Carries out one registry operation on a machine, given as a list of command-line words.
 * RunRegCommand has Parse turn the words into an Options, splits the key into root and subkey with
 * ParseRegKey, makes the machine current and hands over to Query, Add, Delete or Export. These
 * report trouble by throwing, and RunRegCommand turns a RegMisuse into exit code 2 and a Failure
 * into 1. Keys, value names and data arrive in UTF-8 and pass through Ansi before they reach the
 * registry; what is shown is converted back.
 */
#include "programs/winsim/reg_command.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "platform/advapi32/regexport.h"
#include "platform/advapi32/registry.h"
#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/machine/machine.h"
#include "programs/winsim/reg_command_text.h"

namespace {

using namespace win;

const char kUsage[] =
    "usage: winsim reg query  DIR KEY [/v NAME | /ve] [/s]\n"
    "       winsim reg add    DIR KEY [/v NAME | /ve] [/t TYPE] [/s SEP] [/d DATA] [/f]\n"
    "       winsim reg delete DIR KEY [/v NAME | /ve | /va] [/f]\n"
    "       winsim reg export DIR KEY [FILE [/y]]\n"
    "KEY: ROOT\\SUBKEY with ROOT one of HKLM, HKCU, HKCR, HKU (or their full names).\n"
    "TYPE: REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY, REG_NONE.\n"
    "export prints the REGEDIT4 text (UTF-8), or writes it to FILE as Windows does (code page\n"
    "936, CR LF). winsim changes the registry with the system's rights.\n";

// A failure reported to the user; nothing has been changed when it is thrown.
using Failure = std::runtime_error;
using Misuse = RegMisuse;

struct Options {
  std::string op, dir, key;
  std::optional<std::string> value;  // /v NAME, or "" for /ve
  // force stands for /f with add and delete and for /y with export, so Confirm has one flag to
  // test.
  bool allValues = false, recurse = false, force = false;
  // The default separator is two characters, a backslash and a zero, not a NUL byte.
  std::string type = "REG_SZ", data, separator = "\\0";
  // These record that the switch was given, which the values cannot tell: "/t REG_SZ" equals the
  // default, yet it makes Add write the default value.
  bool typeGiven = false, dataGiven = false;
  std::string file;
};

// The operation in lower case when s names one (reg takes "QUERY" as well as "query").
std::optional<std::string> Operation(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (s == "query" || s == "add" || s == "delete" || s == "export") return s;
  return std::nullopt;
}

bool Switch(const std::string& arg, const char* name) {
  return RegSwitchEquals(arg, name);
}

Options Parse(const std::vector<std::string>& args) {
  // args[0] to args[2] are read below without another check.
  if (args.size() < 3) throw Misuse("too few arguments");
  Options o;
  // The first word is tried first, so "add query HKLM\X" adds to a machine folder called "query".
  // A folder with an operation's name has to come second.
  if (auto op = Operation(args[0])) {
    o.op = *op;
    o.dir = args[1];
  } else if (auto op1 = Operation(args[1])) {
    o.dir = args[0];
    o.op = *op1;
  } else {
    throw Misuse("unknown operation");
  }
  o.key = args[2];
  for (size_t i = 3; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moving i makes the loop pass over the value, which is therefore not read as a switch: "/d
    // /f" stores "/f" as the data. The reference a still names the switch itself.
    auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw Misuse(a + " needs a value");
      return args[++i];
    };
    // /v NAME, /ve and /va are one choice, and a switch is given once: reg refuses the rest.
    if ((Switch(a, "/v") || Switch(a, "/ve") || Switch(a, "/va")) && (o.value || o.allValues))
      throw Misuse("/v, /ve and /va name the values once");
    // Only /d and /t are held to one use here; when add is given /s twice, the last separator
    // counts.
    if ((Switch(a, "/d") && o.dataGiven) || (Switch(a, "/t") && o.typeGiven))
      throw Misuse(a + " is given twice");
    // The order of the branches matters for export: /y and /f are tested before the branch that
    // takes a word as the file name, and a second file name ends in the error.
    if (Switch(a, "/v"))
      o.value = next();
    else if (Switch(a, "/ve"))
      o.value = "";
    else if (Switch(a, "/va") && o.op == "delete")
      o.allValues = true;
    else if (Switch(a, "/f") && o.op != "query" && o.op != "export")
      o.force = true;
    else if (Switch(a, "/s") && o.op == "query")
      o.recurse = true;
    else if (Switch(a, "/s") && o.op == "add")
      o.separator = next();
    else if (Switch(a, "/t") && o.op == "add")
      o.type = next(), o.typeGiven = true;
    else if (Switch(a, "/d") && o.op == "add")
      o.data = next(), o.dataGiven = true;
    else if (Switch(a, "/y") && o.op == "export")
      o.force = true;
    else if (Switch(a, "/f") && o.op == "export")
      throw Misuse("export overwrites a file with /y, not /f (as Windows' reg does)");
    else if (Switch(a, "/y") && (o.op == "add" || o.op == "delete"))
      throw Misuse(o.op + " confirms with /f, not /y (as Windows' reg does)");
    else if (o.op == "export" && o.file.empty())  // a host path may start with "/"
      o.file = a;
    else
      throw Misuse("unknown or misplaced switch " + a);
  }
  return o;
}

// A command-line text in code page 936; refuses what the code page cannot hold.
std::string Ansi(const std::string& utf8) {
  if (!IsLosslessAnsi(utf8)) throw Failure("\"" + utf8 + "\" cannot be written in code page 936");
  return Utf8ToAnsi(utf8);
}

// Owns one open key for the length of a scope. The constructor throws when the key cannot be had,
// so get() gives an open key, and the destructor does not run for one that failed. Copies are
// barred because two owners would close the same handle twice.
class OpenKey {
 public:
  OpenKey(HKEY root, const std::string& path, REGSAM access, bool create) {
    // With create set, an existing key is opened as it is and a missing one is made.
    LONG r = create ? RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                      nullptr, &key_, nullptr)
                    : RegOpenKeyExA(root, path, 0, access, &key_);
    if (r != ERROR_SUCCESS) throw Failure(RegErrorText(r));
  }
  ~OpenKey() { RegCloseKey(key_); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = 0;
};

// reg asks before it overwrites or deletes; without a terminal to ask on, the switch that
// confirms is needed, as Windows' reg has it: /y for export, /f for add and delete.
void Confirm(const Options& o, const std::string& question) {
  // Returning means yes and every refusal throws, so callers ask before they change anything.
  if (o.force) return;
  if (!isatty(STDIN_FILENO)) {
    const char* confirm = o.op == "export" ? "/y" : "/f";
    // Having nobody to ask counts as misuse, exit code 2; an answer of no is a Failure, exit code
    // 1.
    throw Misuse(question + "? There is no terminal to ask on: give " + confirm +
                 " to confirm without asking");
  }
  std::cout << question << " (Yes/No)? " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  // Only the first letter counts, so "Yes" and "y" agree. An empty line or the end of the input
  // cancels.
  if (answer.empty() || (answer[0] != 'y' && answer[0] != 'Y'))
    throw Failure("the operation was cancelled");
}

bool ValueExists(HKEY key, const std::string& name) {
  return RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

int Query(const Options& o, HKEY root, const std::string& path) {
  OpenKey key(root, path, KEY_READ, false);
  std::string title = AnsiToUtf8(RegKeyTitle(root, path));
  if (o.value) {
    std::string name = Ansi(*o.value);
    auto line = RegQueryLine(key.get(), name);
    // Every key has a default value to show, set or not.
    if (!line && name.empty()) line = RegUnsetDefaultLine();
    if (!line) throw Failure(RegErrorText(ERROR_FILE_NOT_FOUND));
    std::cout << "\n" << title << "\n" << AnsiToUtf8(*line) << "\n\n";
    return 0;
  }
  // The title goes in unconverted because the whole text is built in the registry's code page and
  // converted once here; the UTF-8 title above would be converted twice.
  std::cout << AnsiToUtf8(RegQueryText(key.get(), RegKeyTitle(root, path), o.recurse));
  return 0;
}

int Add(const Options& o, HKEY root, const std::string& path) {
  std::optional<std::string> name;
  if (o.value)
    name = Ansi(*o.value);
  else if (o.typeGiven || o.dataGiven)
    name = "";  // data without a name: the default value
  std::string bytes;
  DWORD type = 0;
  // Type and data are worked out before the key is opened, so that bad data throws without leaving
  // a newly created key behind.
  if (name) {
    type = RegTypeFromName(o.type);
    bytes = RegDataFromText(type, Ansi(o.data), Ansi(o.separator));
  }
  // Without a name, type or data, creating the key is all that add does. A cancelled question
  // below leaves no new key either, since a value that exists means its key did too.
  OpenKey key(root, path, KEY_ALL_ACCESS, true);
  if (name) {
    if (ValueExists(key.get(), *name))
      Confirm(o, "Value " + (name->empty() ? std::string("(Default)") : AnsiToUtf8(*name)) +
                     " exists, overwrite");
    // The size includes the closing NULs that RegDataFromText put into the bytes.
    LONG r = RegSetValueExA(key.get(), *name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<DWORD>(bytes.size()));
    if (r != ERROR_SUCCESS) throw Failure(RegErrorText(r));
  }
  std::cout << "The operation completed successfully.\n";
  return 0;
}

int Delete(const Options& o, HKEY root, const std::string& path) {
  std::string title = AnsiToUtf8(RegKeyTitle(root, path));
  if (!o.value && !o.allValues) {
    // An empty path stands for the root itself.
    if (path.empty()) throw Failure("a root key cannot be deleted");
    { OpenKey exists(root, path, KEY_READ, false); }
    // The key was opened and closed just above, so a missing one fails before the question is
    // asked.
    Confirm(o, "Permanently delete the registry key " + title);
    LONG r = RegDeleteTreeA(root, path);
    if (r != ERROR_SUCCESS) throw Failure(RegErrorText(r));
  } else {
    OpenKey key(root, path, KEY_ALL_ACCESS, false);
    std::vector<std::string> names;
    if (o.allValues) {
      // The names are gathered before the first deletion, because they are enumerated by index and
      // deleting a value would shift those after it.
      names = RegValueNames(key.get());
    } else {
      names.push_back(Ansi(*o.value));
      if (!ValueExists(key.get(), names[0])) throw Failure(RegErrorText(ERROR_FILE_NOT_FOUND));
    }
    Confirm(o, o.allValues
                   ? "Delete all values under the registry key " + title
                   : "Delete the registry value " +
                         (names[0].empty() ? std::string("(Default)") : AnsiToUtf8(names[0])));
    for (const std::string& n : names)
      if (LONG r = RegDeleteValueA(key.get(), n)) throw Failure(RegErrorText(r));
  }
  std::cout << "The operation completed successfully.\n";
  return 0;
}

int Export(const Options& o, HKEY root, const std::string& path) {
  std::string text = ExportRegistryText(root, path);
  // An empty text is the sign of failure; the last error is read at once, before another call can
  // replace it.
  if (text.empty()) throw Failure(RegErrorText(static_cast<LONG>(GetLastError())));
  if (o.file.empty()) {
    std::cout << RegTextForTerminal(text);
    return 0;
  }
  // Being able to read the file is the test for its existence. It must come before the ofstream,
  // which empties the file on opening.
  if (std::ifstream(o.file).good()) Confirm(o, "The file " + o.file + " exists, overwrite");
  // The file gets the exported bytes unchanged, unlike the terminal, whose text goes through
  // RegTextForTerminal.
  std::ofstream out(o.file, std::ios::binary | std::ios::trunc);
  // The flush brings out write errors that would otherwise appear only when the buffer is emptied
  // at closing.
  if (!(out << text) || !out.flush()) throw Failure("cannot write " + o.file);
  std::cout << "The operation completed successfully.\n";
  return 0;
}

}  // namespace

const char* RegUsage() {
  return kUsage;
}

int RunRegCommand(const std::vector<std::string>& args) {
  // Looked for before Parse, which would refuse "/?" alone as too few arguments.
  if (!args.empty() && args.back() == "/?") {
    std::cout << kUsage;
    return 0;
  }
  Options o;
  HKEY root = 0;
  std::string path;
  // Misuse found in this first part prints the usage as well; misuse found later, such as bad
  // data, prints only its message.
  try {
    o = Parse(args);
    if (!ParseRegKey(Ansi(o.key), &root, &path)) throw Misuse("invalid key name " + o.key);
  } catch (const Misuse& e) {
    std::cerr << "winsim reg: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const Failure& e) {
    std::cerr << "winsim reg: ERROR: " << e.what() << "\n";
    return 1;
  }
  try {
    SetCurrentMachine(Machine::Open(o.dir));
    // query and export only read, so they also work on a machine that may not be written.
    if (o.op == "add" || o.op == "delete") CurrentMachine().RequireWritable();
    RegistrySystemAccess system;  // winsim edits the machine from outside, as its operator
    if (o.op == "query") return Query(o, root, path);
    if (o.op == "add") return Add(o, root, path);
    if (o.op == "delete") return Delete(o, root, path);
    // Parse lets through four operations only, so what is left here is export.
    return Export(o, root, path);
  } catch (const Misuse& e) {
    std::cerr << "winsim reg: " << e.what() << "\n";
    return 2;
  } catch (const Failure& e) {
    std::cerr << "winsim reg: ERROR: " << e.what() << "\n";
    return 1;
  }
}
