// TFont: a font as the system describes it (face, height in pixels or size in points,
// style, colour, character set), turned into a QFont for drawing.
#pragma once

#include <QFont>
#include <string>

#include "forms/graphics/color.h"

namespace forms {

enum TFontStyleBits : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

constexpr int DEFAULT_CHARSET = 1;
constexpr int GB2312_CHARSET = 134;

// The screen's pixels per inch; layouts are given at 96.
constexpr int kPixelsPerInch = 96;

struct TFont {
  std::string Name = "\xCB\xCE\xCC\xE5";  // "宋体" in code page 936
  // Negative: character height in pixels without internal leading (Windows' meaning);
  // positive: cell height.
  int Height = -12;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  int Charset = GB2312_CHARSET;

  // Size in points at 96 pixels per inch, as Windows converts it.
  int Size() const;
  void SetSize(int points);

  QFont ToQFont() const;
  friend bool operator==(const TFont& a, const TFont& b) {
    return a.Name == b.Name && a.Height == b.Height && a.Style == b.Style && a.Color == b.Color &&
           a.Charset == b.Charset;
  }
  friend bool operator!=(const TFont& a, const TFont& b) { return !(a == b); }
};

// Windows' rounding multiply-divide: a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace forms
