/*
 * Puts the TStrings interface and owner drawing on top of a QListWidget, which holds the texts and
 * data values itself. TItems reads and writes the widget's items, so there is no second copy to
 * keep in step. TDelegate paints items of either style through PaintOwnerDrawnItem and the virtual
 * DrawItem, on the list's one canvas. A selection change reaches Click through the signal
 * connected in the constructor, and settingIndex_ mutes that path while code sets the selection.
 */
#include "forms/widgets/listbox.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"

namespace forms {

namespace {
// A role above Qt::UserRole keeps the data value apart from the roles Qt uses for text and looks.
constexpr int kObjectRole = Qt::UserRole + 1;
}

class TListBox::TItems : public TStrings {
 public:
  explicit TItems(TListBox* list) : list_(list) {}
  int Count() const override { return list_->count(); }
  std::string Get(int index) const override { return FromQString(At(index)->text()); }
  void Put(int index, const std::string& text) override { At(index)->setText(ToQString(text)); }
  std::intptr_t Object(int index) const override {
    return At(index)->data(kObjectRole).value<qintptr>();
  }
  void SetObject(int index, std::intptr_t value) override {
    At(index)->setData(kObjectRole, QVariant::fromValue<qintptr>(value));
  }
  int AddObject(const std::string& text, std::intptr_t value) override {
    int at = Count();
    // A sorted list ignores the end position and looks for the first item greater than the text.
    // Adding "b" to "a", "c" passes "a", stops at "c" and returns 1. Because of <= a duplicate
    // lands after its equals.
    if (list_->sorted_) {
      at = 0;
      while (at < Count() && CompareText(Get(at), text) <= 0)
        ++at;
    }
    Insert(at, text);
    // Must follow Insert, which gives a new item the data value 0.
    SetObject(at, value);
    return at;
  }
  void Insert(int index, const std::string& text) override {
    if (index != Count()) CheckListIndex(index, Count());  // appending is allowed
    auto* item = new QListWidgetItem(ToQString(text));
    item->setData(kObjectRole, QVariant::fromValue<qintptr>(0));
    item->setSizeHint(QSize(0, list_->itemHeight_));
    list_->insertItem(index, item);
  }
  // takeItem hands the item over to the caller, so it has to be deleted here.
  void Delete(int index) override { delete list_->takeItem(IndexChecked(index)); }
  void Clear() override { list_->clear(); }

 private:
  int IndexChecked(int index) const { return CheckListIndex(index, Count()); }
  QListWidgetItem* At(int index) const { return list_->item(IndexChecked(index)); }
  TListBox* list_;
};

class TListBox::TDelegate : public QStyledItemDelegate {
 public:
  explicit TDelegate(TListBox* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TOwnerDrawState state = 0;
    if (option.state & QStyle::State_Selected) state |= odSelected;
    if (option.state & QStyle::State_HasFocus) state |= odFocused;
    if (!(option.state & QStyle::State_Enabled)) state |= odDisabled;
    PaintOwnerDrawnItem(list_->canvas_, painter, option.rect, list_->Font(), list_->Color(), state,
                        [&](TRect rect) { list_->DrawItem(index.row(), rect, state); });
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(list_->viewport()->width(), list_->itemHeight_);
  }

 private:
  TListBox* list_;
};

TListBox::TListBox(TControl* parent)
    : TWinControlOf<QListWidget>(ParentWidget(parent)), items_(std::make_unique<TItems>(this)) {
  SetColor(clWindow);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new TDelegate(this));
  setFocusPolicy(Qt::StrongFocus);
  // At least 13 pixels: a font 11 high gives 13, one 16 high gives 16.
  itemHeight_ = std::max(13, QFontMetrics(Font().ToQFont()).height());
  // The user's selection raises OnClick; a selection set in code does not.
  // (Taking the focus makes an item current without selecting it: no click.)
  QObject::connect(this, &QListWidget::itemSelectionChanged, [this] {
    if (!settingIndex_ && ItemIndex() >= 0) CallSafely([this] { Click(); });
  });
  show();
}

// Defined here, where TItems is a complete type, as the unique_ptr needs to delete it.
TListBox::~TListBox() = default;

TStrings& TListBox::Items() {
  return *items_;
}

const TStrings& TListBox::Items() const {
  return *items_;
}

// Gives -1 also when an item is current but not selected.
int TListBox::ItemIndex() const {
  QListWidgetItem* item = currentItem();
  return item && item->isSelected() ? currentRow() : -1;
}

void TListBox::SetItemIndex(int index) {
  settingIndex_ = true;
  // An index out of range clears the selection just as -1 does: with 3 items, index 3 selects
  // nothing.
  if (index < 0 || index >= count()) {
    setCurrentRow(-1);
    clearSelection();
  } else {
    setCurrentRow(index);
  }
  settingIndex_ = false;
}

void TListBox::SetItemHeight(int height) {
  itemHeight_ = height;
  // Each item carries its own size hint, so existing items are updated as well as itemHeight_,
  // which serves later inserts and the delegate.
  for (int i = 0; i < count(); ++i)
    item(i)->setSizeHint(QSize(0, height));
  doItemsLayout();
}

void TListBox::SetStyle(TListBoxStyle style) {
  style_ = style;
  viewport()->update();
}

void TListBox::SetSorted(bool on) {
  sorted_ = on;
  // Switching sorting off leaves the items in their present order.
  if (!on) return;
  TStringList sortedItems;
  sortedItems.Sorted = true;
  // Text and data value travel together through the sorted list, so each value stays with its
  // text.
  for (int i = 0; i < count(); ++i)
    sortedItems.AddObject(items_->Get(i), items_->Object(i));
  items_->Assign(sortedItems);
}

TRect TListBox::ItemRect(int index) const {
  QRect q = visualItemRect(item(index));
  // QRect's right and bottom are the last pixels inside, TRect's the first ones outside: an item
  // at left 0 and 50 wide has right() 49 and Right 50.
  return Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
}

void TListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  if (style_ != lbStandard && OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  // The brush already has the highlight colour or the list's own, set by PaintOwnerDrawnItem.
  canvas_.FillRect(rect);
  if (index >= 0 && index < count()) canvas_.TextOut(rect.Left + 2, rect.Top, items_->Get(index));
  (void)state;
}

bool TListBox::AutomationSelect(const std::string& text) {
  for (int i = 0; i < count(); ++i) {
    if (items_->Get(i) != text) continue;
    setFocus(Qt::OtherFocusReason);
    // Selecting the selected item again changes nothing and so sends no signal; Click is called
    // directly.
    if (ItemIndex() == i)
      CallSafely([this] { Click(); });
    else
      setCurrentRow(i);  // raises OnClick as a user's selection does
    return true;
  }
  return false;
}

bool TListBox::AutomationClick() {
  Click();
  return true;
}

}  // namespace forms
