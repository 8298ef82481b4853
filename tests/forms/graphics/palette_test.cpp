// Logical palettes: the version Windows insists on, reading entries in ranges, deletion and
// the owner that deletes its palette.
#include "forms/graphics/palette.h"

#include <gtest/gtest.h>

namespace {

using namespace forms;

LOGPALETTE ThreeColours() {
  LOGPALETTE log;
  for (std::uint8_t i = 1; i <= 3; ++i)
    log.palPalEntry.push_back(
        {i, static_cast<std::uint8_t>(i * 2), static_cast<std::uint8_t>(i * 3), 0});
  return log;
}

TEST(Palette, CreatesReadsAndDeletes) {
  LOGPALETTE wrongVersion = ThreeColours();
  wrongVersion.palVersion = 0x200;
  EXPECT_EQ(CreatePalette(wrongVersion), 0u);
  EXPECT_EQ(CreatePalette(LOGPALETTE()), 0u);

  const HPALETTE palette = CreatePalette(ThreeColours());
  ASSERT_NE(palette, 0u);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
  PALETTEENTRY got[4] = {};
  EXPECT_EQ(GetPaletteEntries(palette, 1, 4, got), 2u);  // from the second entry to the end
  EXPECT_EQ(got[0].peRed, 2);
  EXPECT_EQ(got[1].peBlue, 9);
  EXPECT_EQ(GetPaletteEntries(palette, 3, 1, got), 0u);
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_FALSE(DeleteObject(palette));
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 0u);
  EXPECT_NE(CreatePalette(ThreeColours()), palette);  // handles are not reused
}

TEST(Palette, OwnerDeletesWhatItHolds) {
  HPALETTE first = CreatePalette(ThreeColours());
  HPALETTE second = CreatePalette(ThreeColours());
  {
    TOwnedPalette owner;
    owner.Reset(first);
    owner.Reset(second);
    EXPECT_FALSE(DeleteObject(first));  // replaced: deleted
    EXPECT_EQ(owner.Handle(), second);
  }
  EXPECT_FALSE(DeleteObject(second));  // deleted with its owner
}

}  // namespace
