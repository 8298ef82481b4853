// TListBox: a single-selection list box, standard or owner-drawn with a fixed item height,
// optionally sorted; items carry a data value.
#pragma once

#include <QListWidget>
#include <memory>
#include <string>

#include "forms/core/control.h"
#include "forms/core/strings.h"
#include "forms/graphics/canvas.h"
#include "forms/widgets/ownerdraw.h"

namespace forms {

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };

class TListBox : public TWinControlOf<QListWidget> {
 public:
  explicit TListBox(TControl* parent);
  ~TListBox() override;

  TStrings& Items();
  const TStrings& Items() const;
  int ItemIndex() const;
  // Selects an item (-1: none) without raising OnClick, as setting it in code does.
  void SetItemIndex(int index);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle style);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool on);
  // The rectangle of an item in client coordinates.
  TRect ItemRect(int index) const;

  // The canvas the items are drawn on (drawing works while an item is drawn).
  TCanvas& Canvas() { return canvas_; }
  TDrawItemEvent OnDrawItem;

  // Draws one item; the default calls OnDrawItem for an owner-drawn list and otherwise
  // fills the rectangle and writes the item's text.
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);

  bool AutomationSelect(const std::string& item) override;
  bool AutomationClick() override;

 private:
  class TItems;
  class TDelegate;
  friend class TItems;
  friend class TDelegate;

  std::unique_ptr<TItems> items_;
  TCanvas canvas_;
  int itemHeight_ = 13;
  TListBoxStyle style_ = lbStandard;
  bool sorted_ = false;
  bool settingIndex_ = false;
};

}  // namespace forms
