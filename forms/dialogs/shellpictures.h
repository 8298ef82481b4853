// The small pictures of the folder browser's items: the drive and folder pictures of the
// program's resources, and drawn ones for the desktop, My Computer and the network.
#pragma once

#include <QImage>

#include "platform/shell32/shellbrowse_namespace.h"

namespace forms {

struct TShellPictures {
  QImage Normal;
  QImage Selected;  // while the item is selected (an open folder); null: as Normal
};

// Transparent where the background shows; null images when the program has no picture.
TShellPictures ShellPicturesOf(const win::ShellItem& item);

}  // namespace forms
