// Logical palettes: CreatePalette from a LOGPALETTE, GetPaletteEntries, DeleteObject, and an
// owner that deletes its palette. The display is true-colour, so a palette only has to hold
// its colours for those that query it; drawing uses the colours directly.
#pragma once

#include <cstdint>
#include <vector>

namespace forms {

using HPALETTE = std::uintptr_t;  // 0 is no palette

struct PALETTEENTRY {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
};

// The version every logical palette carries.
constexpr std::uint16_t kPaletteVersion = 0x300;

struct LOGPALETTE {
  std::uint16_t palVersion = kPaletteVersion;
  std::vector<PALETTEENTRY> palPalEntry;  // palNumEntries is its size
};

// A palette with the entries, or 0 for a version other than 0x300 or no entries (as
// Windows refuses them).
HPALETTE CreatePalette(const LOGPALETTE& logPalette);
// Copies up to count entries from start into entries and returns how many; with entries
// null returns the palette's number of entries. 0 for a handle that is no palette.
unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries);
// Deletes the palette; false for a handle that is no palette.
bool DeleteObject(HPALETTE palette);

// Owns at most one palette and deletes it when reset or destroyed.
class TOwnedPalette {
 public:
  TOwnedPalette() = default;
  ~TOwnedPalette() { Reset(); }
  TOwnedPalette(const TOwnedPalette&) = delete;
  TOwnedPalette& operator=(const TOwnedPalette&) = delete;

  HPALETTE Handle() const { return handle_; }
  // Takes the palette (deleting the one held before); 0 leaves none.
  void Reset(HPALETTE palette = 0);

 private:
  HPALETTE handle_ = 0;
};

}  // namespace forms
