// Font resources of the machine's session: AddFontResourceA and RemoveFontResourceA over a
// table of loaded fonts (state/fonts.json, shown by the snapshot). As on Windows, a loaded
// font lasts until the next start (winsim reboot empties the table), and loading the same
// file again counts once more.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace win {

// Loads the fonts of a font file: TrueType and OpenType (also collections), and the
// Windows bitmap fonts (.FON resource libraries and bare .FNT files). A bare file name is
// looked up in the Fonts folder ({win}\FONTS), then in the system folder (Windows NT 3.51
// keeps its fonts there); a name with a folder part is taken as given, relative to the
// current directory. Returns the number of fonts the file holds, 0 on failure with the last
// error: ERROR_FILE_NOT_FOUND (also for a folder), ERROR_BAD_FORMAT for a file that holds
// no font, the path errors of the machine, ERROR_READ_FAULT when the table cannot be read,
// ERROR_NOT_ENOUGH_MEMORY when the file's load count is at the end of its range,
// ERROR_WRITE_FAULT when the table cannot be saved.
int AddFontResourceA(const char* fileName);

// Unloads a font file once (the same name rules; the file itself need not exist any more).
// FALSE with ERROR_FILE_NOT_FOUND when the file is not loaded.
BOOL RemoveFontResourceA(const char* fileName);

// One row of the table: the font file's full Windows path (code page 936), how often it is
// loaded, how many fonts it holds and the face name of its first font ("" when unknown).
struct LoadedFont {
  std::string file;
  int loads = 0;
  int fonts = 0;
  std::string face;
};

// The table in its stable order (by file name without regard to case). Throws
// std::runtime_error naming the file and the field when the table cannot be read or
// understood (a field of the wrong kind, a number beyond int).
std::vector<LoadedFont> LoadedFonts();

// Unloads every font, as the end of the session does; returns how many files were loaded.
int UnloadAllFonts();

// The number of fonts in a host file and the face name of the first (UTF-8), or 0 when the
// file is no font file the machine knows.
int InspectFontFile(const std::string& hostPath, std::string& face);

}  // namespace win
