// The program's bevel routine: one of six fixed edge styles drawn around a rectangle.
#pragma once

#include "forms/core/types.h"
#include "forms/graphics/canvas.h"

// Bevel style numbers (the style is masked with 0x7F first).
constexpr int bvRaised = 0;      // two-pixel raised frame
constexpr int bvSunken = 1;      // two-pixel sunken frame (the gauge)
constexpr int bvSoftRaised = 2;  // soft raised frame
constexpr int bvSoftSunken = 3;  // soft sunken frame
constexpr int bvThinRaised = 4;  // one-pixel raised frame
constexpr int bvThinSunken = 5;  // one-pixel sunken frame (the wizard picture)

// Draws the style's Windows edge inside a copy of rect; the caller's rectangle is unchanged.
// A style number outside 0..5 (after masking) draws nothing.
void DrawBevel(forms::TCanvas& canvas, const forms::TRect& rect, int style);
