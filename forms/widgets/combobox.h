// TComboBox: a drop-down list (or an editable drop-down), standard or owner-drawn with a
// fixed item height; the user's choice raises OnClick and OnChange.
#pragma once

#include <QComboBox>
#include <memory>
#include <string>

#include "forms/core/control.h"
#include "forms/core/strings.h"
#include "forms/graphics/canvas.h"
#include "forms/widgets/ownerdraw.h"

namespace forms {

enum TComboBoxStyle { csDropDown, csDropDownList, csOwnerDrawFixed };

class TComboBox : public TWinControlOf<QComboBox> {
 public:
  explicit TComboBox(TControl* parent);
  ~TComboBox() override;

  TStrings& Items();
  const TStrings& Items() const;
  int ItemIndex() const { return currentIndex(); }
  // Selects an item (-1: none) without raising OnChange, as setting it in code does.
  void SetItemIndex(int index);
  std::string Text() const;
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);

  TCanvas& Canvas() { return canvas_; }
  TDrawItemEvent OnDrawItem;
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

  // Draws one item (also the one shown in the closed box, with odComboBoxEdit).
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);

  bool AutomationSelect(const std::string& item) override;
  bool AutomationRead(std::string& text) const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showPopup() override;

 private:
  class TItems;
  class TDelegate;
  friend class TItems;
  friend class TDelegate;

  void PaintItem(QPainter* painter, int index, const QRect& rect, TOwnerDrawState state);

  std::unique_ptr<TItems> items_;
  TCanvas canvas_;
  int itemHeight_ = 16;
  TComboBoxStyle style_ = csDropDownList;
  bool settingIndex_ = false;
};

}  // namespace forms
