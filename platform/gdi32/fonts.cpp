// The machine's table of loaded fonts (state/fonts.json): name resolution, load counts, and
// a rewrite under a lock on the state folder, so that several processes never lose each
// other's changes. The file is removed when the last font goes, so an emptied table looks
// like a machine that never loaded one.
#include "platform/gdi32/fonts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/names.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/machine.h"
#include "platform/machine/statefile.h"
#include "platform/machine/statejson.h"

namespace win {

namespace {

std::string TablePath() {
  return CurrentMachine().StateDir() + "/fonts.json";
}

// Reads the table; no file is an empty table. Throws std::runtime_error naming the file and
// the field when it cannot be read or understood.
std::vector<LoadedFont> ReadFontTable() {
  const std::string file = TablePath();
  std::string text;
  if (const int error = host::ReadFile(file, text)) {
    if (error == ENOENT) return {};
    throw std::runtime_error(file + ": cannot be read (" + std::strerror(error) + ")");
  }
  const nlohmann::json table = ParseStateFile(text, file);
  if (!table.is_array()) RefuseState({file, ""}, "the table is not a list");
  std::vector<LoadedFont> fonts;
  int n = 0;
  for (const auto& row : table) {
    const StatePlace place{file, "row " + std::to_string(++n) + ": "};
    LoadedFont font;
    font.file = Utf8ToAnsi(StateText(row, "file", place));
    font.loads = StateInt(row, "loads", place, 0);
    font.fonts = StateInt(row, "fonts", place, 0);
    font.face = StateText(row, "face", place, std::string());
    if (font.loads > 0) fonts.push_back(font);
  }
  return fonts;
}

// The same as a flag: false when the table exists but cannot be read or understood, which
// leaves it as it is.
bool ReadTable(std::vector<LoadedFont>& fonts) {
  fonts.clear();
  try {
    fonts = ReadFontTable();
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

// Writes the table in a stable order; removes it when empty.
bool WriteTable(std::vector<LoadedFont> fonts) {
  std::sort(fonts.begin(), fonts.end(),
            [](const LoadedFont& a, const LoadedFont& b) { return NameLess(a.file, b.file); });
  nlohmann::json table = nlohmann::json::array();
  for (const LoadedFont& font : fonts)
    table.push_back({{"file", AnsiToUtf8(font.file)},
                     {"loads", font.loads},
                     {"fonts", font.fonts},
                     {"face", font.face}});
  return RewriteStateFile(TablePath(), fonts.empty() ? std::string() : table.dump(2) + "\n");
}

bool HasFolderPart(const std::string& name) {
  return FindLastCharOf936(name, "\\/:") != std::string::npos;
}

// A font file's full Windows path: the stored names of an existing file (so that any
// spelling of it finds the same row), else the path as given made full.
struct FontPath {
  std::string full;
  std::string host;  // empty when the file does not exist
  DWORD error = ERROR_FILE_NOT_FOUND;
};

FontPath Locate(const std::string& path) {
  FontPath located;
  char buffer[MAX_PATH + 1] = {};
  const DWORD n = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
  if (n == 0 || n > MAX_PATH) {
    located.error = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    return located;
  }
  located.full = buffer;
  ResolvedPath resolved;
  if (!ResolvePathEx(located.full, resolved)) {
    located.error = GetLastError();
  } else if (resolved.exists && !resolved.isDir) {
    located.host = resolved.host;
    const std::string stored = WindowsPathOfHost(resolved.host, false);
    if (!stored.empty()) located.full = stored;
  }
  return located;
}

// The places a name may mean: a bare name is looked for in the Fonts folder, then in the
// system folder; the first that exists comes first.
std::vector<FontPath> Candidates(const std::string& name) {
  if (HasFolderPart(name)) return {Locate(name)};
  const Machine& m = CurrentMachine();
  std::vector<FontPath> places = {Locate(m.WindowsDir() + "\\FONTS\\" + name),
                                  Locate(m.SystemDir() + "\\" + name)};
  std::stable_partition(places.begin(), places.end(),
                        [](const FontPath& p) { return !p.host.empty(); });
  return places;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

}  // namespace

int AddFontResourceA(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return Fail(ERROR_INVALID_PARAMETER);
  const FontPath font = Candidates(fileName).front();
  if (font.host.empty()) return Fail(font.error);
  LoadedFont row;
  row.fonts = InspectFontFile(font.host, row.face);
  if (row.fonts == 0) return Fail(ERROR_BAD_FORMAT);

  StateLock lock;
  std::vector<LoadedFont> table;
  if (!lock.Held() || !ReadTable(table)) return Fail(ERROR_READ_FAULT);
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const LoadedFont& f) { return NamesEqual(f.file, font.full); });
  if (it != table.end()) {
    // A count at its end cannot count another load: refused, the table stays as it is.
    if (it->loads == std::numeric_limits<int>::max()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    ++it->loads;  // loading a file again counts once more, as Windows does
  } else {
    row.file = font.full;
    row.loads = 1;
    table.push_back(row);
  }
  if (!WriteTable(table)) return Fail(ERROR_WRITE_FAULT);
  SetLastError(ERROR_SUCCESS);
  return row.fonts;
}

BOOL RemoveFontResourceA(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return Fail(ERROR_INVALID_PARAMETER);
  const std::vector<FontPath> places = Candidates(fileName);
  StateLock lock;
  std::vector<LoadedFont> table;
  if (!lock.Held() || !ReadTable(table)) return Fail(ERROR_READ_FAULT);
  for (const FontPath& place : places) {
    if (place.full.empty()) continue;
    const auto it = std::find_if(table.begin(), table.end(), [&](const LoadedFont& f) {
      return NamesEqual(f.file, place.full);
    });
    if (it == table.end()) continue;
    if (--it->loads == 0) table.erase(it);
    if (!WriteTable(table)) return Fail(ERROR_WRITE_FAULT);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  return Fail(ERROR_FILE_NOT_FOUND);
}

std::vector<LoadedFont> LoadedFonts() {
  return ReadFontTable();
}

int UnloadAllFonts() {
  StateLock lock;
  std::vector<LoadedFont> table;
  ReadTable(table);
  host::RemoveFile(TablePath());
  return static_cast<int>(table.size());
}

}  // namespace win
