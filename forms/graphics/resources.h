// The program's bitmap resources by name ("WIZARDIMAGE", "NFC_HARD95", ...), as TBitmap
// loads them. The library above that holds the pictures installs its lookup with
// SetBitmapResourceFinder (setup: resources::FindBitmapResource); single pictures can also
// be registered directly.
#pragma once

#include <string>
#include <string_view>

namespace forms {

// Returns the BMP file image of a resource, or an empty view when there is none.
using TResourceFinder = std::string_view (*)(std::string_view name);

void SetBitmapResourceFinder(TResourceFinder finder);
// Registers (or replaces) one resource; it takes precedence over the finder. Names ignore
// letter case.
void RegisterBitmapResource(const std::string& name, std::string bmp);
// The BMP file image of the resource, or an empty view when there is none.
std::string_view FindBitmapResource(std::string_view name);

}  // namespace forms
