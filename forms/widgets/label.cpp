/*
 * Keeps a label's size, accelerator and drawing in step with its properties. The setters store a
 * value and then call what depends on it: AdjustBounds for the size, UpdateShortcut for the
 * accelerator, update for a repaint. DrawTextFlags serves both measuring and drawing, so an
 * auto-sized label is measured by the same rules it is painted with.
 */
#include "forms/widgets/label.h"

#include <QKeySequence>
#include <QShortcut>

#include "forms/graphics/drawtext.h"
#include "forms/graphics/qtext.h"

namespace forms {

TLabel::TLabel(TControl* parent) : TGraphicControl(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  AdjustBounds();
  UpdateShortcut();
  update();
}

void TLabel::SetAutoSize(bool on) {
  autoSize_ = on;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool on) {
  wordWrap_ = on;
  AdjustBounds();
  update();
}

void TLabel::SetShowAccelChar(bool on) {
  showAccelChar_ = on;
  AdjustBounds();
  UpdateShortcut();
  update();
}

void TLabel::SetTransparent(bool on) {
  transparent_ = on;
  update();
}

void TLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  update();
}

void TLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  UpdateShortcut();
}

void TLabel::SetFont(const TFont& font) {
  TControl::SetFont(font);
  AdjustBounds();
  update();
}

void TLabel::SetColor(TColor color) {
  TControl::SetColor(color);
  update();
}

unsigned TLabel::DrawTextFlags() const {
  unsigned flags = DT_EXPANDTABS;
  if (wordWrap_) flags |= DT_WORDBREAK;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  if (alignment_ == taCenter) flags |= DT_CENTER;
  if (alignment_ == taRightJustify) flags |= DT_RIGHT;
  return flags;
}

void TLabel::AdjustBounds() {
  if (!autoSize_) return;
  TCanvas measure;
  measure.Font = Font();
  // With word wrap the present width is the limit and is kept, and only the height follows the
  // text: a label 100 wide whose text breaks into three lines stays 100 wide and becomes three
  // lines high. Without it both sides come from the measured text.
  TRect r = Rect(0, 0, wordWrap_ ? Width() : 0, 0);
  // A space stands in for an empty caption, so the label keeps the height of a line.
  std::string text = caption_.empty() ? std::string(" ") : caption_;
  measure.DrawText(text, r, DrawTextFlags() | DT_CALCRECT);
  int w = wordWrap_ ? Width() : r.Width();
  SetBounds(Left(), Top(), w, r.Height());
}

void TLabel::UpdateShortcut() {
  // The old shortcut goes first, so repeated calls leave one at most.
  delete shortcut_;
  shortcut_ = nullptr;
  if (!showAccelChar_ || !focusControl_) return;
  // "&Name" gives Alt+N; a caption without a marked letter gives an empty sequence and no
  // shortcut.
  QKeySequence seq = QKeySequence::mnemonic(ToQString(caption_));
  if (seq.isEmpty()) return;
  shortcut_ = new QShortcut(seq, window());
  TWinControl* target = focusControl_;
  QObject::connect(shortcut_, &QShortcut::activated, [target] { target->SetFocus(); });
}

void TLabel::DrawCaption(const std::string& text) {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  if (!transparent_) {
    c.Brush.Color = Color();
    c.Brush.Style = bsSolid;
    c.FillRect(r);
  }
  c.Brush.Style = bsClear;
  c.Font = Font();
  if (!isEnabled()) {
    // A disabled label: an embossed copy, as Windows draws grayed text.
    TRect shifted = r;
    OffsetRect(shifted, 1, 1);
    c.Font.Color = clBtnHighlight;
    c.DrawText(text, shifted, DrawTextFlags());
    c.Font.Color = clBtnShadow;
  }
  c.DrawText(text, r, DrawTextFlags());
}

void TLabel::Paint() {
  DrawCaption(caption_);
}

bool TLabel::AutomationRead(std::string& text) const {
  text = caption_;
  return true;
}

}  // namespace forms
