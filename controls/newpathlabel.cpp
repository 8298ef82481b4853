// TNewPathLabel: the progress window's file name label.
#include "controls/newpathlabel.h"

#include "controls/shortenpath.h"
#include "forms/graphics/canvas.h"

TNewPathLabel::TNewPathLabel(forms::TControl* parent) : forms::TLabel(parent) {
  SetAutoSize(false);
  SetShowAccelChar(false);
}

std::string TNewPathLabel::DisplayText() const {
  // A canvas of its own lets the text be measured outside a paint event; it takes the label's font
  // because Width() is compared with pixel widths in that font.
  forms::TCanvas measure;
  measure.Font = Font();
  return ShortenPath(Caption(), measure, Width());
}

void TNewPathLabel::Paint() {
  forms::TCanvas& canvas = Canvas();
  canvas.Font = Font();
  DrawCaption(ShortenPath(Caption(), canvas, Width()));
}
