// TLabel: static text drawn as Windows draws it (DrawText with word breaks). As the
// program's labels are, a new label has a fixed size and shows "&" literally; with
// ShowAccelChar "&" marks an accelerator that focuses FocusControl.
#pragma once

#include <string>

#include "forms/widgets/graphiccontrol.h"

class QShortcut;

namespace forms {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TWinControl;

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TControl* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  void SetFont(const TFont& font) override;
  void SetColor(TColor color) override;

  // The DT_ flags the label draws its caption with.
  unsigned DrawTextFlags() const;

  bool AutomationRead(std::string& text) const override;

 protected:
  void Paint() override;
  // Draws a caption (the path label draws a shortened one) with the label's rules.
  void DrawCaption(const std::string& text);

 private:
  void AdjustBounds();
  void UpdateShortcut();

  std::string caption_;
  bool autoSize_ = false;
  bool wordWrap_ = false;
  bool showAccelChar_ = false;
  bool transparent_ = false;
  TAlignment alignment_ = taLeftJustify;
  TWinControl* focusControl_ = nullptr;
  QShortcut* shortcut_ = nullptr;
};

}  // namespace forms
