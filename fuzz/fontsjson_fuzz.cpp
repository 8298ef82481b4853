// Fuzz target for the machine's table of loaded fonts (state/fonts.json): the input is the
// file. Reading it either gives the rows or refuses with a std::runtime_error that names the
// file; a font install then fails for a refused table and leaves it as it was, and for a
// table that reads adds its font to a table that reads back (or, for a load count at the end
// of its range, refuses and leaves the table as it was). A crash, another exception or a
// sanitizer report is a finding. Seeds: tables as AddFontResourceA writes them.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "fuzz/fuzzmachine.h"
#include "platform/base/lasterror.h"
#include "platform/gdi32/fonts.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/machine.h"

namespace {

// A bare Windows 2.0 bitmap font (.FNT) with the face "Fuzz".
std::string SmallFont() {
  std::string fnt(0x76, '\0');
  fnt[0] = 0x00;
  fnt[1] = 0x02;
  fnt[0x69] = 0x76;
  fnt += "Fuzz";
  fnt += '\0';
  const auto size = static_cast<std::uint32_t>(fnt.size());
  for (int i = 0; i < 4; ++i)
    fnt[2 + i] = static_cast<char>(size >> (8 * i) & 0xFF);
  return fnt;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzMachineDir();
  static const bool fontWritten =
      fuzzing::WriteHostBytes(win::ResolvePath("C:\\FUZZ.FNT"), SmallFont());
  if (!fontWritten) std::abort();
  const std::string table = win::CurrentMachine().StateDir() + "/fonts.json";
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!fuzzing::WriteHostBytes(table, text)) std::abort();
  bool readable = true;
  try {
    win::LoadedFonts();
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind(table + ": ", 0) != 0) std::abort();
    readable = false;
  }
  const int added = win::AddFontResourceA("C:\\FUZZ.FNT");
  if (!readable) {
    if (added != 0 || ReadAll(table) != text) std::abort();
    return 0;
  }
  if (added != 1) {
    // Refused only for a load count at the end of its range, leaving the table as it was.
    if (added != 0 || win::GetLastError() != win::ERROR_NOT_ENOUGH_MEMORY || ReadAll(table) != text)
      std::abort();
    return 0;
  }
  bool found = false;
  for (const win::LoadedFont& font : win::LoadedFonts())
    found = found || (strcasecmp(font.file.c_str(), "C:\\FUZZ.FNT") == 0 && font.loads >= 1);
  if (!found) std::abort();
  return 0;
}
