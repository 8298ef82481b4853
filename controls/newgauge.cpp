// TNewGauge: the installation window's progress bar.
#include "controls/newgauge.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "controls/newbevel.h"
#include "forms/graphics/bitmap.h"
#include "forms/graphics/drawtext.h"
#include "forms/graphics/font.h"

namespace {

// Draws a progress bar with an optional percentage in its middle. The value setters hold progress_
// between minValue_ and maxValue_, by clamping it or by refusing a limit that would cross the
// other one, and they ask for a repaint only when something changed. Paint takes both the text and
// the filled width from the same scaling, so the two agree.
std::string RangeError(std::int64_t low, std::int64_t high) {
  char text[80];
  std::snprintf(text, sizeof text, "Value must be between %lld and %lld",
                static_cast<long long>(low), static_cast<long long>(high));
  return text;
}

// scale * (value - low) / (high - low), rounded as MulDiv does; nothing when the differences
// do not fit the 32-bit arithmetic the gauge works in.
std::optional<int> ScaledPosition(int scale, int value, int low, int high) {
  // The subtraction is done in 64 bits because two int limits can lie further apart than an int
  // can hold.
  const std::int64_t done = static_cast<std::int64_t>(value) - low;
  const std::int64_t range = static_cast<std::int64_t>(high) - low;
  if (range == 0 || done > INT_MAX || range > INT_MAX) return std::nullopt;
  // With low 10, high 13 and value 12, a scale of 100 gives 100 * 2 / 3, rounded to 67.
  return forms::MulDiv(scale, static_cast<int>(done), static_cast<int>(range));
}

}  // namespace

TNewGauge::TNewGauge(forms::TControl* parent) : forms::TGraphicControl(parent) {
  SetBounds(Left(), Top(), 100, 100);
}

void TNewGauge::SetMinValue(int v) {
  if (v == minValue_) return;
  if (v > maxValue_) throw EInvalidOperation(RangeError(-2147483647, std::int64_t{maxValue_} - 1));
  minValue_ = v;
  if (progress_ < v) progress_ = v;
  Invalidate();
}

void TNewGauge::SetMaxValue(int v) {
  if (v == maxValue_) return;
  if (v < minValue_) throw EInvalidOperation(RangeError(std::int64_t{minValue_} + 1, 2147483647));
  maxValue_ = v;
  if (progress_ > v) progress_ = v;
  Invalidate();
}

void TNewGauge::SetProgress(int v) {
  if (v < minValue_) v = minValue_;
  if (v > maxValue_) v = maxValue_;
  if (v == progress_) return;
  progress_ = v;
  Invalidate();
}

void TNewGauge::SetShowText(bool on) {
  if (on == showText_) return;
  showText_ = on;
  Invalidate();
}

void TNewGauge::SetForeColor(forms::TColor color) {
  if (color == foreColor_) return;
  foreColor_ = color;
  Invalidate();
}

void TNewGauge::SetBackColor(forms::TColor color) {
  if (color == backColor_) return;
  backColor_ = color;
  Invalidate();
}

std::string TNewGauge::PercentText() const {
  // An empty range is answered here, since ScaledPosition would return nothing for it and the text
  // would become "?".
  if (minValue_ == maxValue_) return "0 %";
  const auto percent = ScaledPosition(100, progress_, minValue_, maxValue_);
  if (!percent) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%d %%", *percent);
  // Five characters are just enough for "100 %".
  return std::string(text).substr(0, 5);
}

int TNewGauge::FilledWidth(int width) const {
  if (minValue_ == maxValue_) return 0;
  return ScaledPosition(width, progress_, minValue_, maxValue_).value_or(0);
}

void TNewGauge::Paint() {
  forms::TCanvas& canvas = Canvas();
  const forms::TRect client = ClientRect();
  DrawBevel(canvas, client, bvSunken);
  // The bevel takes two pixels on each side, so a gauge of 100 by 100 leaves 96 by 96 for the bar.
  const int W = client.Width() - 4, H = client.Height() - 4;
  if (W < 1 || H < 1) return;

  const std::string text = PercentText();
  const int F = FilledWidth(W);
  const unsigned flags =
      forms::DT_CENTER | forms::DT_VCENTER | forms::DT_SINGLELINE | forms::DT_NOPREFIX;

  // Composed off screen, so the bar never flickers between its two halves.
  forms::TBitmap image;
  image.SetSize(W, H);
  forms::TCanvas& c = image.Canvas();
  c.Font = Font();
  // Each call draws the whole text at the same place but clipped to its own part, so a digit lying
  // across the border changes colour there. Half done at W = 96, the border is at 48.
  const auto half = [&](const forms::TRect& part, forms::TColor fill, forms::TColor ink) {
    c.Brush.Style = forms::bsSolid;
    c.Brush.Color = fill;
    c.FillRect(part);
    if (!showText_) return;
    c.SetClipRect(part);
    // A clear brush keeps the fill visible behind the letters.
    c.Brush.Style = forms::bsClear;
    c.Font.Color = ink;
    forms::TRect whole = forms::Rect(0, 0, W, H);
    c.DrawText(text, whole, flags);
    c.ClearClipRect();
  };
  half(forms::Rect(0, 0, F, H), foreColor_, backColor_);
  half(forms::Rect(F, 0, W, H), backColor_, foreColor_);
  canvas.Draw(2, 2, image);
}
