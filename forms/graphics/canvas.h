// TCanvas: the drawing surface of a control, a form or a bitmap, with brush, pen and font
// as the system's painting code uses them (Windows drawing rules: right and bottom edges
// excluded, DrawText layout, transparent or opaque text background).
#pragma once

#include <QPainter>
#include <memory>
#include <string>

#include "forms/graphics/color.h"
#include "forms/graphics/font.h"
#include "forms/graphics/geometry.h"

namespace forms {

class TGraphic;

enum TBrushStyle { bsSolid, bsClear };
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

enum TPenStyle { psSolid, psDash, psDot, psClear };
struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

class TCanvas {
 public:
  // A canvas without a device measures text on the screen and draws nothing.
  TCanvas() = default;
  // A canvas that draws with a painter owned by someone else (a paint event).
  explicit TCanvas(QPainter* painter) : painter_(painter) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBrush Brush;
  TPen Pen;
  TFont Font;

  bool HasDevice() const { return painter_ != nullptr; }
  QPainter* Painter() const { return painter_; }
  void SetPainter(QPainter* painter) { painter_ = painter; }

  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void MoveTo(int x, int y);
  // Draws from the pen position to (x, y), the end point excluded.
  void LineTo(int x, int y);
  TPoint PenPos() const { return penPos_; }
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  // Windows' DrawText: returns the text height; with DT_CALCRECT only measures and sets r.
  int DrawText(const std::string& text, TRect& r, unsigned flags);

  // Draws the picture at (x, y); a transparent picture leaves its transparent colour out.
  void Draw(int x, int y, const TGraphic& graphic);
  // Copies the part src of the picture to dest, pixels of colour `replace` in the brush colour.
  void BrushCopy(const TRect& dest, const TGraphic& graphic, const TRect& src, TColor replace);

  // Drawing is limited to r until the clip is cleared.
  void SetClipRect(const TRect& r);
  void ClearClipRect();

 private:
  QPen MakePen() const;
  QFont MakeFont() const;
  void DrawTextLine(int x, int y, const QString& text, int underline);

  QPainter* painter_ = nullptr;
  TPoint penPos_;
};

}  // namespace forms
