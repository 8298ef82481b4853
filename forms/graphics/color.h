// Colours as Windows keeps them: 0x00BBGGRR, or a system colour (0x80000000 | COLOR_ index)
// resolved against the classic Windows colour scheme.
#pragma once

#include <QColor>
#include <cstdint>

namespace forms {

using TColor = std::int32_t;

// Red sits in the lowest byte, the reverse of QRgb: RGB(0, 128, 128) is 0x00808000. Each part is
// cut to eight bits, so 256 becomes 0.
constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The three getters expect a plain RGB value. For a system colour they would split up the index
// (clBtnFace gives red 15), so resolve it with ColorToRGB first.
constexpr int GetRValue(TColor c) {
  return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
  return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
  return (c >> 16) & 0xFF;
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clMaroon = RGB(128, 0, 0);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clOlive = RGB(128, 128, 0);
constexpr TColor clNavy = RGB(0, 0, 128);
constexpr TColor clPurple = RGB(128, 0, 128);
constexpr TColor clTeal = RGB(0, 128, 128);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clFuchsia = RGB(255, 0, 255);
constexpr TColor clAqua = RGB(0, 255, 255);
constexpr TColor clWhite = RGB(255, 255, 255);
// A marker, not a colour: RGB() leaves the top byte 0 and cannot produce it. Test for it before
// converting, since ColorToRGB masks it to 0xFFFFFF, which is white.
constexpr TColor clNone = 0x1FFFFFFF;

// The top bit marks the value as an index, so SystemColor(15) is 0x8000000F and negative as a
// TColor.
constexpr TColor SystemColor(int index) {
  return static_cast<TColor>(0x80000000u | index);
}
// These numbers index the table in color.cpp, so its order must stay in step with them.
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// The RGB value of a colour, system colours resolved (classic scheme).
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
// The result is plain RGB without alpha; clBtnFace sent through ToQColor and back returns as
// 0x00C0C0C0, no longer a system colour.
TColor FromQColor(const QColor& color);

}  // namespace forms
