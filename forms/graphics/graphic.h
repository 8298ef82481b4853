// TGraphic: a picture that a canvas can draw (TBitmap is one). The canvas asks the picture
// for its pixels, so the canvas needs to know no kind of picture.
#pragma once

#include <QImage>

#include "forms/graphics/color.h"

namespace forms {

class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual bool Empty() const = 0;
  // The picture's pixels.
  virtual const QImage& Image() const = 0;
  // The pixels as drawn: a transparent picture leaves its transparent colour out.
  virtual QImage DrawnImage() const = 0;
};

// Every pixel of colour `from` becomes `to` (alpha ignored when comparing).
void ReplaceImageColor(QImage& image, TColor from, TColor to);

}  // namespace forms
