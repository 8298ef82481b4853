// The small pictures of the directory list and the drive box.
#include "controls/controlimages.h"

#include "forms/graphics/resources.h"
#include "platform/kernel32/sysinfo.h"

namespace {

// The newer look belongs to the new shell: Windows 4.0 and later. Asked at every load, so
// that each machine a process works on gets its own look.
bool NewShellLook() {
  return (win::GetVersion() & 0xFF) > 3;
}

}  // namespace

TImagePair LoadControlImages(const std::string& name, forms::TColor color) {
  TImagePair images;
  const std::string resource = NewShellLook() ? name + "95" : name;
  const std::string_view bmp = forms::FindBitmapResource(resource);
  if (bmp.empty()) return images;
  forms::TBitmap source;
  source.LoadFromBytes(std::string(bmp));
  const forms::TColor background = source.Pixel(0, source.Height() - 1);
  const forms::TColor fills[2] = {color, forms::clHighlight};
  for (int i = 0; i < 2; ++i) {
    images[i] = std::make_unique<forms::TBitmap>();
    images[i]->Assign(source);
    images[i]->ReplaceColor(background, forms::ColorToRGB(fills[i]));
  }
  return images;
}

const forms::TBitmap* PickImage(const TImagePair& images, bool selected) {
  return images[selected ? 1 : 0].get();
}
