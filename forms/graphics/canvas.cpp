/*
 * Translates Windows-style drawing calls into QPainter calls, taking colours and font from the
 * public Brush, Pen and Font at the moment of each call. The painter is borrowed and may be null:
 * drawing is then skipped, while text measuring and the pen position still work. MoveTo, LineTo
 * and TextOut share penPos_, so their order matters. Both text methods set the painter's font and
 * then hand single lines to DrawTextLine.
 */
#include "forms/graphics/canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

#include "forms/graphics/drawtext.h"
#include "forms/graphics/graphic.h"
#include "forms/graphics/qtext.h"

namespace forms {

namespace {

QRect ToQRect(const TRect& r) {
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

}  // namespace

QPen TCanvas::MakePen() const {
  if (Pen.Style == psClear) return QPen(Qt::NoPen);
  QPen pen(ToQColor(Pen.Color));
  // Width 0 is Qt's cosmetic pen, which stays one pixel wide under any scaling.
  pen.setWidth(Pen.Width <= 1 ? 0 : Pen.Width);
  pen.setStyle(Pen.Style == psDash  ? Qt::DashLine
               : Pen.Style == psDot ? Qt::DotLine
                                    : Qt::SolidLine);
  return pen;
}

QFont TCanvas::MakeFont() const {
  return Font.ToQFont();
}

void TCanvas::FillRect(const TRect& r) {
  if (!painter_ || Brush.Style == bsClear || r.Width() <= 0 || r.Height() <= 0) return;
  painter_->fillRect(ToQRect(r), ToQColor(Brush.Color));
}

void TCanvas::FrameRect(const TRect& r) {
  if (!painter_ || r.Width() <= 0 || r.Height() <= 0) return;
  QColor c = ToQColor(Brush.Color);
  // Four one-pixel strips in the brush colour, not the pen's. Right and Bottom are exclusive, so
  // the far strips lie at Bottom - 1 and Right - 1.
  painter_->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  painter_->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  painter_->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  painter_->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::MoveTo(int x, int y) {
  penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  if (painter_ && Pen.Style != psClear && !(x == penPos_.X && y == penPos_.Y)) {
    // Windows leaves the end point out.
    int dx = x - penPos_.X, dy = y - penPos_.Y;
    // QPainter draws the end point too, so the line is stopped one step short along its longer
    // axis. From (0, 0) to (10, 4) there are 10 steps, and the line ends at (9, 3). The test above
    // rules out a zero-length line, so steps is at least 1.
    int steps = std::max(std::abs(dx), std::abs(dy));
    int ex = penPos_.X + dx * (steps - 1) / steps;
    int ey = penPos_.Y + dy * (steps - 1) / steps;
    painter_->setPen(MakePen());
    painter_->drawLine(penPos_.X, penPos_.Y, ex, ey);
  }
  // The position moves even if nothing was drawn, so that the next LineTo starts at the right
  // place.
  penPos_ = {x, y};
}

TColor TCanvas::Pixel(int x, int y) const {
  if (!painter_ || !painter_->device()) return clNone;
  // Only an image can be read back; another kind of device, like a point outside the image, gives
  // clNone.
  if (auto* image = dynamic_cast<QImage*>(painter_->device()))
    if (image->valid(x, y)) return FromQColor(image->pixelColor(x, y));
  return clNone;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (painter_) painter_->fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

void TCanvas::DrawTextLine(int x, int y, const QString& text, int underline) {
  // Needs a painter whose font is already set, because all measures here come from it. The given y
  // is the top of the line, but drawText expects the baseline, hence the added ascent.
  QFontMetrics fm(painter_->font());
  if (Brush.Style != bsClear)
    painter_->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(Brush.Color));
  painter_->setPen(ToQColor(Font.Color));
  painter_->drawText(x, y + fm.ascent(), text);
  if (underline >= 0 && underline < text.size()) {
    int ux = x + fm.horizontalAdvance(text.left(underline));
    int uw = fm.horizontalAdvance(text.mid(underline, 1));
    painter_->fillRect(QRect(ux, y + fm.ascent() + 1, uw, 1), ToQColor(Font.Color));
  }
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  if (painter_) {
    painter_->setFont(MakeFont());
    DrawTextLine(x, y, ToQString(text), -1);
  }
  penPos_ = {x + TextWidth(text), y};
}

int TCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(MakeFont()).horizontalAdvance(ToQString(text));
}

int TCanvas::TextHeight(const std::string&) const {
  return QFontMetrics(MakeFont()).height();
}

int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags) {
  QFont font = MakeFont();
  QFontMetrics fm(font);
  std::vector<TTextLine> lines = LayoutText(ToQString(text), fm, r.Width(), flags);
  int lineHeight = fm.height();
  int height = static_cast<int>(lines.size()) * lineHeight;
  // Only Right and Bottom change; the width passed in has already served as the limit for word
  // breaks.
  if (flags & DT_CALCRECT) {
    int widest = 0;
    for (const TTextLine& l : lines)
      widest = std::max(widest, l.Width);
    r.Right = r.Left + widest;
    r.Bottom = r.Top + height;
    return height;
  }
  if (!painter_) return height;
  int y = r.Top;
  // Vertical alignment applies to single lines only. With Top 0, a height of 20 and a line height
  // of 14, DT_VCENTER gives y = 3.
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER)
      y = r.Top + (r.Height() - lineHeight) / 2;
    else if (flags & DT_BOTTOM)
      y = r.Bottom - lineHeight;
  }
  painter_->save();
  // Intersecting keeps a clip set earlier by SetClipRect in force; restore() below brings that
  // clip and the old font back.
  if (!(flags & DT_NOCLIP)) painter_->setClipRect(ToQRect(r), Qt::IntersectClip);
  painter_->setFont(font);
  for (const TTextLine& l : lines) {
    int x = r.Left;
    if (flags & DT_CENTER)
      x = r.Left + (r.Width() - l.Width) / 2;
    else if (flags & DT_RIGHT)
      x = r.Right - l.Width;
    DrawTextLine(x, y, l.Text, l.Underline);
    y += lineHeight;
  }
  painter_->restore();
  // By now y is below the drawn line, so the result includes the alignment offset: 3 + 14 = 17 in
  // the example above.
  return (flags & DT_SINGLELINE) ? y - r.Top : height;
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  if (!painter_ || graphic.Empty()) return;
  painter_->drawImage(x, y, graphic.DrawnImage());
}

void TCanvas::BrushCopy(const TRect& dest, const TGraphic& graphic, const TRect& src,
                        TColor replace) {
  if (!painter_ || graphic.Empty()) return;
  QImage copy = graphic.Image().copy();
  // Works on a copy, so the source picture keeps its colours.
  ReplaceImageColor(copy, replace, Brush.Color);
  painter_->drawImage(ToQRect(dest), copy, ToQRect(src));
}

void TCanvas::SetClipRect(const TRect& r) {
  // Replaces an earlier clip instead of narrowing it.
  if (painter_) painter_->setClipRect(ToQRect(r));
}

void TCanvas::ClearClipRect() {
  if (painter_) painter_->setClipping(false);
}

}  // namespace forms
