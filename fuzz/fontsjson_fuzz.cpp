// Fuzz target for the machine's table of loaded fonts (state/fonts.json): the input is the
// file. Reading it either gives the rows or refuses with a std::runtime_error that names the
// file; a font install then fails for a refused table and leaves it as it was, and for a
// table that reads adds its font to a table that reads back (or, for a load count at the end
// of its range, refuses and leaves the table as it was; on a full disk it fails with
// ERROR_WRITE_FAULT and leaves the table as it was). A crash, another exception or a
// sanitizer report is a finding. An input whose table cannot be written (the scratch disk is
// full) is skipped with a note on stderr: it would test nothing. Seeds: tables as
// AddFontResourceA writes them.
#include <strings.h>
#include <sys/statvfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// Whether the disk holding path has no room left for another page of the table.
bool DiskFull(const std::string& path) {
  struct statvfs disk;
  return ::statvfs(path.c_str(), &disk) == 0 &&
         std::uint64_t{disk.f_bavail} * disk.f_frsize < 64 * 1024;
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
  if (!fuzzing::WriteHostBytes(table, text)) {
    if (!DiskFull(table)) std::abort();
    static unsigned long skipped = 0;
    if (skipped++ % 100000 == 0)
      std::fprintf(stderr, "fontsjson: the scratch disk is full, %lu inputs skipped\n", skipped);
    return 0;
  }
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
    // Refused only for a load count at the end of its range or for a table that cannot be
    // written on a full disk, leaving the table as it was.
    const win::DWORD error = win::GetLastError();
    const bool refused = error == win::ERROR_NOT_ENOUGH_MEMORY ||
                         (error == win::ERROR_WRITE_FAULT && DiskFull(table));
    if (added != 0 || !refused || ReadAll(table) != text) std::abort();
    return 0;
  }
  bool found = false;
  for (const win::LoadedFont& font : win::LoadedFonts())
    found = found || (strcasecmp(font.file.c_str(), "C:\\FUZZ.FNT") == 0 && font.loads >= 1);
  if (!found) std::abort();
  return 0;
}
