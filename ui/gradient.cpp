// Painting of the background window: 64 horizontal bands from the full colour down, the
// title in 29-point bold italic "宋体" twice (black shadow, white) and the corner text at the
// bottom right.
#include "ui/gradient.h"

#include "forms/graphics/drawtext.h"
#include "forms/graphics/font.h"

using namespace forms;

// Derives 64 darkening shades from one base colour and uses them both for the logical palette and
// for the fill, so the two agree. The picture is built back to front: background, title, corner
// text, with each black shadow drawn before its white text. The text needs a clear brush, so that
// it leaves the background visible; the brush is set back to solid at the end.
TColor ScaleColor(TColor rgb, int factor) {
  const auto bits = static_cast<std::uint32_t>(rgb);
  auto scale = [&](int shift) {
    return static_cast<std::uint32_t>((((bits >> shift) & 0xFF) * factor) / 255) << shift;
  };
  return static_cast<TColor>((bits & 0xFF000000u) | scale(0) | scale(8) | scale(16));
}

// The factor falls from 255 to 3, so the last shade is not quite black. A byte of 128 at i = 32
// gives 128 * 127 / 255 = 63.
TGradientPalette MakeGradientPalette(TColor baseRgb) {
  TGradientPalette palette{};
  for (int i = 0; i < 64; ++i)
    palette[i] = ScaleColor(baseRgb, 255 - 4 * i);
  return palette;
}

HPALETTE CreateGradientPalette(TColor baseRgb) {
  LOGPALETTE logPalette;
  logPalette.palVersion = kPaletteVersion;
  for (TColor color : MakeGradientPalette(baseRgb)) {
    const auto bits = static_cast<std::uint32_t>(color);
    PALETTEENTRY entry;
    // Red sits in the lowest byte: 0x00FF0000 yields red 0, green 0, blue 255.
    entry.peRed = static_cast<std::uint8_t>(bits & 0xFF);
    entry.peGreen = static_cast<std::uint8_t>((bits >> 8) & 0xFF);
    entry.peBlue = static_cast<std::uint8_t>((bits >> 16) & 0xFF);
    logPalette.palPalEntry.push_back(entry);
  }
  return CreatePalette(logPalette);
}

void PaintBackground(TCanvas& canvas, int width, int height, const TBackgroundPicture& picture) {
  // A system colour must be resolved first, since ScaleColor works on plain red, green and blue
  // bytes.
  const TColor base = ColorToRGB(picture.BackColor);
  canvas.Brush.Style = bsSolid;
  if (picture.Solid) {
    canvas.Brush.Color = base;
    canvas.FillRect(Rect(0, 0, width, height));
  } else {
    const TGradientPalette palette = MakeGradientPalette(base);
    for (int i = 0; i < 64; ++i) {
      canvas.Brush.Color = palette[i];
      // Each band ends on the same rounded value at which the next begins, so no gap opens between
      // them. With height 630 the first bands are 0 to 10 and 10 to 20.
      canvas.FillRect(Rect(0, MulDiv(height, i, 63), width, MulDiv(height, i + 1, 63)));
    }
  }

  canvas.Brush.Style = bsClear;
  TFont title;
  title.SetSize(29);
  title.Style = fsBold | fsItalic;
  canvas.Font = title;
  TRect r = Rect(8, 8, width - 8, height - 8);
  TRect shadow = r;
  OffsetRect(shadow, 4, 4);
  canvas.Font.Color = clBlack;
  canvas.DrawText(picture.Title, shadow, DT_WORDBREAK | DT_NOPREFIX);
  canvas.Font.Color = clWhite;
  canvas.DrawText(picture.Title, r, DT_WORDBREAK | DT_NOPREFIX);

  TFont corner;
  corner.SetSize(12);
  canvas.Font = corner;
  TRect c = Rect(6, 6, width - 6, height - 6);
  // DT_CALCRECT only measures and may change the rectangle, so it gets a copy. The text height
  // then moves the top edge: height 600 and 40 pixels of text give top 554 and bottom 594.
  TRect measure = c;
  const int textHeight = canvas.DrawText(picture.CornerText, measure,
                                         DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_RIGHT);
  c.Top = c.Bottom - textHeight;
  TRect cornerShadow = c;
  OffsetRect(cornerShadow, 1, 1);
  canvas.Font.Color = clBlack;
  canvas.DrawText(picture.CornerText, cornerShadow, DT_WORDBREAK | DT_NOPREFIX | DT_RIGHT);
  canvas.Font.Color = clWhite;
  canvas.DrawText(picture.CornerText, c, DT_WORDBREAK | DT_NOPREFIX | DT_RIGHT);
  canvas.Brush.Style = bsSolid;
}
