// TBitmap: a device-independent picture loaded from BMP data or from a bitmap resource of
// the program, with its own canvas, one-colour replacement and a transparent colour.
#pragma once

#include <QImage>
#include <memory>
#include <string>

#include "forms/graphics/canvas.h"
#include "forms/graphics/color.h"
#include "forms/graphics/graphic.h"

namespace forms {

class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Loads a Windows BMP file image; throws std::runtime_error on data that is no bitmap.
  void LoadFromBytes(const std::string& bmp);
  // Loads a bitmap resource registered under `name` (see resources.h).
  void LoadFromResourceName(const std::string& name);
  void Assign(const TBitmap& other);
  void SetSize(int width, int height);

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  bool Empty() const override { return image_.isNull(); }

  // A canvas that draws into the bitmap; valid while the bitmap lives.
  TCanvas& Canvas();

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  // Every pixel of colour `from` becomes `to`.
  void ReplaceColor(TColor from, TColor to);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on) { transparent_ = on; }
  // The colour left out by Draw when transparent; clNone means the bottom-left pixel.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color) { transparentColor_ = color; }

  const QImage& Image() const override;
  QImage MaskedImage() const;
  QImage DrawnImage() const override;

 private:
  void EndPaint() const;

  mutable QImage image_;
  mutable std::unique_ptr<QPainter> painter_;
  std::unique_ptr<TCanvas> canvas_;
  bool transparent_ = false;
  TColor transparentColor_ = clNone;
};

}  // namespace forms
