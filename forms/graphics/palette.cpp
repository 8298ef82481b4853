// The table of logical palettes behind the palette handles.
#include "forms/graphics/palette.h"

#include <algorithm>
#include <map>

namespace forms {

namespace {

struct Palettes {
  std::map<HPALETTE, std::vector<PALETTEENTRY>> entries;
  // Counts up by 4 from here: 0x0808, then 0x080C. It starts above 0, which stands for no palette.
  HPALETTE next = 0x0808;  // handles look like GDI handles and are never reused
};

// Built on first use and shared by the functions below.
Palettes& Table() {
  static Palettes table;
  return table;
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE& logPalette) {
  if (logPalette.palVersion != kPaletteVersion || logPalette.palPalEntry.empty()) return 0;
  Palettes& t = Table();
  const HPALETTE handle = t.next;
  t.next += 4;
  t.entries[handle] = logPalette.palPalEntry;
  return handle;
}

unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count,
                           PALETTEENTRY* entries) {
  const auto it = Table().entries.find(palette);
  if (it == Table().entries.end()) return 0;
  const std::vector<PALETTEENTRY>& all = it->second;
  // Asking for the size ignores start and count.
  if (!entries) return static_cast<unsigned>(all.size());
  if (start >= all.size()) return 0;
  // Clipped to what remains: with 256 entries, start 250 and count 10 copy 6. The check above
  // keeps this subtraction from wrapping round.
  const unsigned n = std::min<unsigned>(count, static_cast<unsigned>(all.size()) - start);
  std::copy_n(all.begin() + start, n, entries);
  return n;
}

bool DeleteObject(HPALETTE palette) {
  return Table().entries.erase(palette) == 1;
}

void TOwnedPalette::Reset(HPALETTE palette) {
  // Resetting to the handle already held must not delete it, or handle_ would name a deleted
  // palette.
  if (handle_ && handle_ != palette) DeleteObject(handle_);
  handle_ = palette;
}

}  // namespace forms
