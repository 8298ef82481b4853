/*
 * Converts font heights between pixels and points and builds the matching QFont; sizes set in
 * points are stored as negative heights.
 */
#include "forms/graphics/font.h"

#include <cstdint>
#include <cstdlib>

#include "forms/graphics/qtext.h"

namespace forms {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The 64-bit product cannot overflow. Adding half the divisor to the magnitudes rounds halves
  // away from zero: MulDiv(8, 96, 72) is (768 + 36) / 72 = 11.
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  std::int64_t half = std::llabs(static_cast<std::int64_t>(c)) / 2;
  bool negative = (p < 0) != (c < 0);
  std::int64_t q = (std::llabs(p) + half) / std::llabs(static_cast<std::int64_t>(c));
  return static_cast<int>(negative ? -q : q);
}

int TFont::Size() const {
  return -MulDiv(Height, 72, kPixelsPerInch);
}

void TFont::SetSize(int points) {
  Height = -MulDiv(points, kPixelsPerInch, 72);
}

QFont TFont::ToQFont() const {
  QFont f(ToQString(Name));
  // The sign of Height is dropped, and 0 falls back to 12 pixels.
  f.setPixelSize(Height == 0 ? 12 : std::abs(Height));
  f.setBold(Style & fsBold);
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  f.setStyleStrategy(QFont::PreferMatch);
  return f;
}

}  // namespace forms
