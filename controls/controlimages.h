// The small pictures of the directory list and the drive box, loaded from the program's
// bitmap resources in the look of the running Windows and rendered on two background colours.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "forms/graphics/bitmap.h"
#include "forms/graphics/color.h"

// The control's picture (index 0) and the selected one (index 1).
using TImagePair = std::array<std::unique_ptr<forms::TBitmap>, 2>;

// Loads resource `name` ("NFC_HARD"; with "95" added on Windows 4.0 and later) and renders it
// twice: the colour of its bottom-left pixel replaced by `color`, and by the selection colour.
// Both stay null when the program has no such picture.
TImagePair LoadControlImages(const std::string& name, forms::TColor color);

// The picture to draw for an item: its selected rendering when selected; null when none.
const forms::TBitmap* PickImage(const TImagePair& images, bool selected);
