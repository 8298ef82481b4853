// The conformance probe's cases: each runs a few calls in a fresh folder of drive C: and
// answers what the calls returned as one line of text, so that two implementations that agree
// print the same lines.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "probe_api.h"

namespace probe {

struct Case {
  std::string id;
  // Runs in the folder dir (a Windows path without a final "\"), made empty for the case.
  std::function<std::string(const std::string& dir)> run;
};
using Cases = std::vector<Case>;

Cases ProfileCases();
Cases PathCases();
Cases FileCases();
Cases RegistryCases();

// Files written and read with the file calls themselves.
void WriteRaw(const std::string& path, const std::string& bytes);
// The file's bytes, or "<missing>" when it cannot be opened.
std::string ReadRaw(const std::string& path);
// Removes a folder and everything in it (read-only files too).
void RemoveTree(const std::string& path);

// Bytes as printable ASCII: "\0", "\r", "\n", "\\" and "\xNN" for the others.
std::string Shown(const std::string& bytes);
std::string Shown(const char* data, size_t size);
// A BOOL result: "1", or "0 err=N" with the last error.
std::string Result(BOOL ok);
std::string Error();  // "err=N"
// The parts joined in the order given: each part is evaluated before the next, so a call that
// changes the state comes before the one that shows it.
std::string Cat(std::initializer_list<std::string> parts);
// Sets the last error to a value no call sets, so that a call that leaves it alone shows.
void Junk();
// An INI file's meaning: its non-blank lines, trimmed, "key=value" without blanks around the
// "=", section names without blanks inside the brackets, joined by "|". Spacing, blank lines
// and line ends are left out.
std::string IniMeaning(const std::string& bytes);

}  // namespace probe
