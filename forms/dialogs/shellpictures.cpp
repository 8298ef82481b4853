/*
 * Picks the pictures for one shell item by its kind. The desktop, computers and the network are
 * painted pixel by pixel from letter grids, while drives, shares and folders are decoded from
 * bitmap resources through TBitmap. Nothing is cached here, so a call builds its images anew. A
 * resource that cannot be loaded ends as a null image instead of an exception.
 */
#include "forms/dialogs/shellpictures.h"

#include <stdexcept>

#include "forms/graphics/bitmap.h"
#include "platform/machine/drives.h"

namespace forms {

namespace {

using TRows = const char* const[16];

// Drawn in the 16 colours of the classic palette; '.' shows the background.
TRows kComputer = {
    "................", "..kkkkkkkkkkk...", "..kwwwwwwwwwsk..", "..kwkkkkkkkdsk..",
    "..kwkttttttwsk..", "..kwkttttttwsk..", "..kwkttttttwsk..", "..kwkttttttwsk..",
    "..kwdwwwwwwwsk..", "..ksssssssssdk..", "..kkkkkkkkkkkk..", ".kwwwwwwwwwwwsk.",
    "kwssssssssgssdk.", "kddddddddddddkk.", ".kkkkkkkkkkkkk..", "................",
};

TRows kDesktop = {
    "................", "kkkkkkkkkkkkkkkk", "kttttttttttttttk", "ktwwwwwwwttttttk",
    "ktwnnnnndttttttk", "ktwsssssdttttttk", "ktwsssssdttttttk", "ktwsssssdttttttk",
    "ktdddddddttttttk", "kttttttttttttttk", "kttttttttttttttk", "kssssssssssssssk",
    "kswwgsssssssssdk", "kkkkkkkkkkkkkkkk", "................", "................",
};

TRows kNetwork = {
    "................", ".kkkkkkk........", ".kwwwwdk........", ".kwtttdk........",
    ".kwtttdk........", ".kdddddk........", ".kkkkkkk........", "...kssk.........",
    "..kkkkkk.kkkkkkk", "....k....kwwwwdk", "....k....kwtttdk", "....k....kwtttdk",
    "....k....kdddddk", "....kkkkkkkkkkkk", "..........kssk..", ".........kkkkkk.",
};

// A character without a case of its own, '.' included, becomes a fully transparent pixel, so a
// mistyped letter leaves a hole in the picture.
QRgb PaletteColor(char c) {
  switch (c) {
    case 'k':
      return qRgb(0, 0, 0);
    case 'w':
      return qRgb(255, 255, 255);
    case 's':
      return qRgb(192, 192, 192);
    case 'd':
      return qRgb(128, 128, 128);
    case 't':
      return qRgb(0, 128, 128);
    case 'n':
      return qRgb(0, 0, 128);
    case 'g':
      return qRgb(0, 255, 0);
    default:
      return qRgba(0, 0, 0, 0);
  }
}

// Reads 16 characters from each of 16 rows without checking lengths, so a new grid must keep both
// sizes. The ARGB format is needed to hold the transparent pixels.
QImage Drawn(TRows rows) {
  QImage image(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      image.setPixel(x, y, PaletteColor(rows[y][x]));
  return image;
}

// A picture of the program's resources, its bottom-left colour left out; null when the
// program has none.
QImage Resource(const char* name) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromResourceName(name);
  } catch (const std::runtime_error&) {
    // Covers both a missing name and data that is no bitmap, since the loader throws the same type
    // for either.
    return QImage();
  }
  // The mask is applied whatever the bitmap's Transparent flag says; it is still false here.
  return bitmap.MaskedImage();
}

const char* DrivePicture(win::UINT type) {
  switch (type) {
    case win::DRIVE_REMOVABLE:
      return "NFC_FLOPPY95";
    case win::DRIVE_REMOTE:
      return "NFC_NETWORK95";
    case win::DRIVE_CDROM:
      return "NFC_CDROM95";
    case win::DRIVE_RAMDISK:
      return "NFC_RAM95";
    default:
      return "NFC_HARD95";
  }
}

}  // namespace

TShellPictures ShellPicturesOf(const win::ShellItem& item) {
  switch (item.kind) {
    case win::SHELLITEM_DESKTOP:
      return {Drawn(kDesktop), QImage()};
    case win::SHELLITEM_MYCOMPUTER:
    case win::SHELLITEM_SERVER:
      return {Drawn(kComputer), QImage()};
    case win::SHELLITEM_NETWORK:
      return {Drawn(kNetwork), QImage()};
    case win::SHELLITEM_DRIVE:
      return {Resource(DrivePicture(item.driveType)), QImage()};
    case win::SHELLITEM_SHARE:
      return {Resource("NFC_NETWORK95"), QImage()};
    case win::SHELLITEM_FOLDER:
      return {Resource("NFC_CLOSEDFOLDER95"), Resource("NFC_OPENFOLDER95")};
  }
  // Reached by a kind without a case above; both pictures are then null.
  return {};
}

}  // namespace forms
