/*
 * Recolours an image in place, reading each scan line as QRgb, so the image must have 32 bits per
 * pixel.
 */
#include "forms/graphics/graphic.h"

namespace forms {

void ReplaceImageColor(QImage& image, TColor from, TColor to) {
  QRgb f = ToQColor(from).rgb(), t = ToQColor(to).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000u) == f) line[x] = t;
  }
}

}  // namespace forms
