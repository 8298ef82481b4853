// The background window's picture: the 64-colour gradient palette, the gradient or solid
// fill, the product title with its shadow and the corner text.
#pragma once

#include <array>
#include <string>

#include "forms/graphics/canvas.h"
#include "forms/graphics/color.h"
#include "forms/graphics/palette.h"

// The 64 colours of the gradient: the base colour (an RGB value) scaled by 255 - 4 * i.
using TGradientPalette = std::array<forms::TColor, 64>;

// Each colour byte becomes byte * factor / 255 (integer division); the fourth byte stays.
forms::TColor ScaleColor(forms::TColor rgb, int factor);
TGradientPalette MakeGradientPalette(forms::TColor baseRgb);
// The logical palette of the gradient (version 0x300, 64 entries, flags 0); the caller owns it.
forms::HPALETTE CreateGradientPalette(forms::TColor baseRgb);

struct TBackgroundPicture {
  forms::TColor BackColor = forms::clBlue;  // may name a system colour
  bool Solid = false;
  std::string Title;       // code page 936
  std::string CornerText;  // code page 936
};

// Paints the whole client area of width x height.
void PaintBackground(forms::TCanvas& canvas, int width, int height,
                     const TBackgroundPicture& picture);
