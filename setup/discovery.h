// The directory discovery that ends start-up: total size, Windows and system directories,
// system drive, Program Files and Common Files, the shell folders, the fonts folder and the
// program's private temporary directory.
#pragma once

#include <string>

#include "setup/state.h"

// The last part of start-up, run by StartUp right after the setup data has been loaded and
// checked, inside its error handling. Fills TotalSize, WinDir, SystemDir, SysDrive,
// ProgramFilesPath, CommonFilesPath, UserShellFolders, CommonShellFolders, FontsDir and, as the
// very last action, TempDir. Raises Exception "安装程序无法建立目录“...”" when the temporary
// directory cannot be created; nothing that can fail comes after it, so a failed start-up never
// leaves a temporary directory behind. (StartUp must not add failing steps after this call,
// or must delete TempDir with FinishUp when they fail.)
void DiscoverDirectories(TSetupState& state);

// The drive part of a path: "C:" of C:\A, "\\server\share" of \\server\share\dir; "" when
// there is none.
std::string PathDrivePart(const std::string& path);
