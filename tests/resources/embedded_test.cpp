// The built-in pictures: every resource the program loads is there, at its size, 16 colours.
#include "resources/embedded.h"

#include "forms/graphics/bitmap.h"
#include "forms/graphics/resources.h"
#include "resources/registration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Reads four bytes, lowest first. Each goes through uint8_t because a plain char may be signed and
// would spread its sign bit over the others; the top byte is widened before the shift so that 0x80
// and above fit. The caller must keep at + 3 within the view, as the index is not checked.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// A reader for uncompressed bitmaps of 4 bits a pixel. It only views the data, so the resource
// must outlive it.
struct Bmp {
  int width, height, bits;
  std::string_view data;
  // Palette index of pixel (x, y), y counted from the top.
  int Pixel(int x, int y) const {
    // Rows are padded to whole groups of 4 bytes: a width of 90 takes 360 bits, so 12 groups or 48
    // bytes, and a width of 16 takes 8 bytes.
    std::size_t stride = ((width * 4 + 31) / 32) * 4;
    // The rows are stored from the bottom up, so the top row, y = 0, lies height - 1 rows after
    // the start of the pixels, whose offset stands at byte 10.
    std::size_t row = U32(data, 10) + (height - 1 - y) * stride;
    auto byte = static_cast<std::uint8_t>(data[row + x / 2]);
    // One byte holds two pixels, the left one in the high half.
    return x % 2 ? byte & 0x0F : byte >> 4;
  }
  std::uint32_t PaletteRgb(int index) const {
    // The palette follows the 14-byte file header and the 40-byte info header. Its entries are
    // blue, green, red and a spare byte, so the result is put together in reverse as 0xRRGGBB.
    std::size_t at = 14 + 40 + index * 4;
    return static_cast<std::uint8_t>(data[at + 2]) << 16 |
           static_cast<std::uint8_t>(data[at + 1]) << 8 | static_cast<std::uint8_t>(data[at]);
  }
};

Bmp ReadBmp(std::string_view data) {
  // 118 is 14 + 40 bytes of headers and 16 palette entries of 4 bytes.
  EXPECT_GE(data.size(), 118u);
  EXPECT_EQ(data.substr(0, 2), "BM");
  EXPECT_EQ(U32(data, 2), data.size());
  EXPECT_EQ(U32(data, 14), 40u);  // BITMAPINFOHEADER
  return Bmp{static_cast<int>(U32(data, 18)), static_cast<int>(U32(data, 22)), U16(data, 28), data};
}

struct PictureCase {
  const char* name;
  int width, height;
};

// The number of rows is compared with the number of resources, so a picture that is added or
// dropped needs its row changed here too.
const PictureCase kPictures[] = {
    {"WIZARDIMAGE", 90, 160},     {"DISKIMAGE", 48, 48},
    {"NFC_FLOPPY", 16, 11},       {"NFC_HARD", 16, 11},
    {"NFC_NETWORK", 16, 11},      {"NFC_CDROM", 16, 11},
    {"NFC_RAM", 16, 11},          {"NFC_CLOSEDFOLDER", 16, 15},
    {"NFC_OPENFOLDER", 16, 15},   {"NFC_CURRENTFOLDER", 16, 15},
    {"NFC_FLOPPY95", 16, 15},     {"NFC_HARD95", 16, 15},
    {"NFC_NETWORK95", 16, 15},    {"NFC_CDROM95", 16, 15},
    {"NFC_RAM95", 16, 15},        {"NFC_CLOSEDFOLDER95", 16, 14},
    {"NFC_OPENFOLDER95", 16, 14}, {"NFC_CURRENTFOLDER95", 16, 14},
};

TEST(EmbeddedPictures, EveryResourceIsASixteenColourBitmapOfItsSize) {
  for (const auto& c : kPictures) {
    SCOPED_TRACE(c.name);
    std::string_view data = resources::FindBitmapResource(c.name);
    ASSERT_FALSE(data.empty());
    Bmp bmp = ReadBmp(data);
    EXPECT_EQ(bmp.width, c.width);
    EXPECT_EQ(bmp.height, c.height);
    EXPECT_EQ(bmp.bits, 4);
    EXPECT_EQ(U32(data, 30), 0u);  // uncompressed
    // The pixel offset and the padded rows must account for the whole file. For 90 by 160 the rows
    // take 48 * 160 = 7680 bytes.
    EXPECT_EQ(U32(data, 10) + ((c.width * 4 + 31) / 32) * 4 * c.height, data.size());
  }
  EXPECT_EQ(resources::BitmapResourceNames().size(), std::size(kPictures));
}

TEST(EmbeddedPictures, ControlImagesHaveTheirBackgroundInTheBottomLeftCorner) {
  // The controls replace the colour of the bottom-left pixel; it must be the picture's
  // surrounding, so the top-left and bottom-right corners share it.
  for (const auto& c : kPictures) {
    if (std::string(c.name).rfind("NFC_", 0) != 0) continue;
    SCOPED_TRACE(c.name);
    Bmp bmp = ReadBmp(resources::FindBitmapResource(c.name));
    int background = bmp.Pixel(0, bmp.height - 1);
    EXPECT_EQ(bmp.Pixel(bmp.width - 1, bmp.height - 1), background);
  }
}

TEST(EmbeddedPictures, DiskImageShowsTheDialogThroughPureBlue) {
  Bmp bmp = ReadBmp(resources::FindBitmapResource("DISKIMAGE"));
  // The colours are compared and not the palette indexes, since blue may stand at any index.
  for (auto [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}})
    EXPECT_EQ(bmp.PaletteRgb(bmp.Pixel(x, y)), 0x0000FFu) << x << "," << y;
  int blue = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      blue += bmp.PaletteRgb(bmp.Pixel(x, y)) == 0x0000FFu;
  EXPECT_LT(blue, 48 * 48 / 2);  // the diskette itself covers most of the picture
}

TEST(EmbeddedPictures, NamesAreFoundWithoutRegardToCase) {
  EXPECT_EQ(resources::FindBitmapResource("wizardimage"),
            resources::FindBitmapResource("WIZARDIMAGE"));
  // An unknown name gives an empty view and no error.
  EXPECT_TRUE(resources::FindBitmapResource("NFC_NONE").empty());
  EXPECT_TRUE(resources::FindBitmapResource("").empty());
}

TEST(EmbeddedPictures, ApplicationIconHoldsLargeAndSmallSixteenColourImages) {
  std::string_view ico = resources::ApplicationIconFile();
  // The file starts with a 6-byte header, followed by one 16-byte directory entry for each image.
  ASSERT_GE(ico.size(), 6u + 2 * 16);
  EXPECT_EQ(U16(ico, 0), 0);
  EXPECT_EQ(U16(ico, 2), 1);  // icon
  ASSERT_EQ(U16(ico, 4), 2);
  for (int i = 0; i < 2; ++i) {
    std::size_t entry = 6 + 16 * i;
    // The large image has to come first, then the small one.
    int size = i == 0 ? 32 : 16;
    EXPECT_EQ(static_cast<std::uint8_t>(ico[entry]), size);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[entry + 1]), size);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[entry + 2]), 16);  // colours
    std::uint32_t bytes = U32(ico, entry + 8), offset = U32(ico, entry + 12);
    ASSERT_LE(offset + bytes, ico.size());
    // The height in an icon image's header counts the colour rows and the mask rows together, so
    // the 32-pixel image says 64.
    EXPECT_EQ(U32(ico, offset + 8), static_cast<std::uint32_t>(2 * size));  // XOR and AND
    EXPECT_EQ(U16(ico, offset + 14), 4);
  }
}

TEST(EmbeddedPictures, RegisteredPicturesLoadIntoBitmapsByName) {
  // Registering twice on purpose: the second call must not disturb the lookups that follow.
  resources::RegisterBitmapResources();
  resources::RegisterBitmapResources();
  for (const auto& c : kPictures) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(forms::FindBitmapResource(c.name), resources::FindBitmapResource(c.name));
    forms::TBitmap bitmap;
    bitmap.LoadFromResourceName(c.name);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
  }
}

}  // namespace
