// Hands the built-in bitmaps to the form library, so that TBitmap::LoadFromResourceName finds
// "WIZARDIMAGE", "DISKIMAGE" and the "NFC_" pictures by name.
#pragma once

namespace resources {

// Installs the lookup of the built-in bitmaps in the form library (the program entry calls it
// once); calling it again changes nothing.
void RegisterBitmapResources();

}  // namespace resources
