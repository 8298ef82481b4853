/*
 * Holds a picture in image_ that can be changed directly or through a canvas. Canvas() opens a
 * QPainter on image_ when none is open, and the methods that read or replace pixels call EndPaint
 * first, so that drawing is finished and no painter stays on an image being swapped. Masking works
 * on a converted copy and leaves image_ alone.
 */
#include "forms/graphics/bitmap.h"

#include <stdexcept>

#include "forms/graphics/resources.h"

namespace forms {

TBitmap::~TBitmap() {
  EndPaint();
}

void TBitmap::EndPaint() const {
  if (painter_) {
    // The canvas must drop its pointer before the painter is destroyed. A TCanvas& kept by a
    // caller retains its brush, pen and font, but draws nothing until Canvas() is called again.
    if (canvas_) canvas_->SetPainter(nullptr);
    painter_->end();
    painter_.reset();
  }
}

void TBitmap::LoadFromBytes(const std::string& bmp) {
  EndPaint();
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()),
                          "BMP"))
    throw std::runtime_error("Bitmap image is not valid");
  // Assigned only once decoding has succeeded, so a failed load keeps the old picture.
  image_ = image.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::LoadFromResourceName(const std::string& name) {
  std::string_view data = FindBitmapResource(name);
  if (data.empty()) throw std::runtime_error("Resource " + name + " not found");
  LoadFromBytes(std::string(data));
}

void TBitmap::Assign(const TBitmap& other) {
  EndPaint();
  image_ = other.Image().copy();
  transparent_ = other.transparent_;
  transparentColor_ = other.transparentColor_;
}

void TBitmap::SetSize(int width, int height) {
  EndPaint();
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (!image_.isNull()) {
    QPainter p(&image);
    p.drawImage(0, 0, image_);
  }
  image_ = image;
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  if (!painter_ && !image_.isNull()) {
    painter_ = std::make_unique<QPainter>(&image_);
    canvas_->SetPainter(painter_.get());
  }
  return *canvas_;
}

const QImage& TBitmap::Image() const {
  EndPaint();
  return image_;
}

TColor TBitmap::Pixel(int x, int y) const {
  const QImage& img = Image();
  if (!img.valid(x, y)) return clNone;
  return FromQColor(img.pixelColor(x, y));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  EndPaint();
  if (image_.valid(x, y)) image_.setPixelColor(x, y, ToQColor(color));
}

void TBitmap::ReplaceColor(TColor from, TColor to) {
  EndPaint();
  ReplaceImageColor(image_, from, to);
}

TColor TBitmap::TransparentColor() const {
  if (transparentColor_ != clNone) return transparentColor_;
  if (Empty()) return clNone;
  return Pixel(0, Height() - 1);
}

QImage TBitmap::MaskedImage() const {
  QImage out = Image().convertToFormat(QImage::Format_ARGB32);
  // The key has alpha 255, so each pixel's alpha is forced to 255 before comparing. With clFuchsia
  // the key is 0xFFFF00FF, and a matching pixel becomes 0, fully transparent.
  QRgb key = ToQColor(TransparentColor()).rgb();
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  return out;
}

QImage TBitmap::DrawnImage() const {
  return transparent_ ? MaskedImage() : Image();
}

}  // namespace forms
