// The installed programs as the control panel's Add/Remove Programs list shows them, and the
// uninstall log that belongs to one of them.
#pragma once

#include <string>
#include <vector>

// One listing: a subkey of Software\Microsoft\Windows\CurrentVersion\Uninstall (texts in
// code page 936).
struct TListedProgram {
  std::string Root;  // "HKLM" or "HKCU"
  std::string Key;   // the subkey's name
  std::string DisplayName;
  std::string UninstallString;
};

// Every listing of the current machine under HKLM, then HKCU, that has both a DisplayName and
// an UninstallString (the others the list leaves out), sorted by DisplayName within each root.
std::vector<TListedProgram> ListInstalledPrograms();

// The listing whose key name is `key` (letter case ignored; "HKLM\NAME" or "HKCU\NAME" picks
// the root, else HKLM is looked at first). Raises std::runtime_error when there is none.
TListedProgram FindListedProgram(const std::string& key);

// The uninstall log beside the uninstaller that an UninstallString starts: "unins000.exe"
// (quoted or not, arguments after it ignored) gives "unins000.dat" in the same folder. Raises
// std::runtime_error when the program is not an uninstaller named unins###.exe.
std::string UninstallLogOf(const std::string& uninstallString);
