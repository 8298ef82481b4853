/*
 * Wraps a Qt combo box with a string list, owner drawing and scripted selection. Items live in
 * Qt's own model, and TItems only translates access to it. List rows, through TDelegate, and the
 * closed box, through paintEvent, both reach PaintItem and then DrawItem, so they look alike; an
 * editable csDropDown box leaves its closed part to Qt. The activated signal leads to Click and
 * then OnChange.
 */
#include "forms/widgets/combobox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"

namespace forms {

namespace {
// Kept apart from Qt::UserRole, which QComboBox uses for an item's ordinary user data.
constexpr int kObjectRole = Qt::UserRole + 1;
}

// Holds no strings of its own, so it cannot drift from what the box shows.
class TComboBox::TItems : public TStrings {
 public:
  explicit TItems(TComboBox* box) : box_(box) {}
  int Count() const override { return box_->count(); }
  std::string Get(int index) const override {
    return FromQString(box_->itemText(IndexChecked(index)));
  }
  void Put(int index, const std::string& text) override {
    box_->setItemText(IndexChecked(index), ToQString(text));
  }
  std::intptr_t Object(int index) const override {
    // An item that was never given a value yields 0, the default of an empty QVariant.
    return box_->itemData(IndexChecked(index), kObjectRole).value<qintptr>();
  }
  void SetObject(int index, std::intptr_t value) override {
    box_->setItemData(IndexChecked(index), QVariant::fromValue<qintptr>(value), kObjectRole);
  }
  int AddObject(const std::string& text, std::intptr_t value) override {
    // The count before inserting is the new item's index, so it must be taken first.
    int at = Count();
    Insert(at, text);
    SetObject(at, value);
    return at;
  }
  void Insert(int index, const std::string& text) override {
    if (index != Count()) CheckListIndex(index, Count());  // appending is allowed
    box_->settingIndex_ = true;
    box_->insertItem(index, ToQString(text));
    box_->settingIndex_ = false;
  }
  void Delete(int index) override {
    box_->settingIndex_ = true;
    box_->removeItem(IndexChecked(index));
    box_->settingIndex_ = false;
  }
  void Clear() override {
    box_->settingIndex_ = true;
    box_->clear();
    box_->settingIndex_ = false;
  }

 private:
  int IndexChecked(int index) const { return CheckListIndex(index, Count()); }
  TComboBox* box_;
};

// Gives the popup list the box's own drawing and row height.
class TComboBox::TDelegate : public QStyledItemDelegate {
 public:
  explicit TDelegate(TComboBox* box) : QStyledItemDelegate(box), box_(box) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TOwnerDrawState state = 0;
    // The row under the mouse counts as selected, so the highlight follows the pointer.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state |= odSelected;
    if (option.state & QStyle::State_HasFocus) state |= odFocused;
    box_->PaintItem(painter, index.row(), option.rect, state);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(box_->width(), box_->itemHeight_);
  }

 private:
  TComboBox* box_;
};

TComboBox::TComboBox(TControl* parent)
    : TWinControlOf<QComboBox>(ParentWidget(parent)), items_(std::make_unique<TItems>(this)) {
  SetColor(clWindow);
  // setItemDelegate does not take ownership; the delegate is freed because the box is its parent.
  setItemDelegate(new TDelegate(this));
  setFocusPolicy(Qt::StrongFocus);
  // At least 16 pixels: a font 14 high gives 16, one 20 high gives 20.
  itemHeight_ = std::max(16, QFontMetrics(Font().ToQFont()).height());
  // Qt emits activated for the user's choice, not for setCurrentIndex, so SetItemIndex raises
  // neither Click nor OnChange.
  QObject::connect(this, QOverload<int>::of(&QComboBox::activated), [this](int) {
    CallSafely([this] {
      Click();
      if (OnChange) OnChange(this);
    });
  });
  show();
}

// Defined here because destroying items_ needs the complete TItems.
TComboBox::~TComboBox() = default;

TStrings& TComboBox::Items() {
  return *items_;
}

const TStrings& TComboBox::Items() const {
  return *items_;
}

void TComboBox::SetItemIndex(int index) {
  settingIndex_ = true;
  // An index out of range clears the selection: with 3 items, 3 becomes -1.
  setCurrentIndex(index < 0 || index >= count() ? -1 : index);
  settingIndex_ = false;
}

std::string TComboBox::Text() const {
  return FromQString(currentText());
}

void TComboBox::SetItemHeight(int height) {
  itemHeight_ = height;
  update();
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  // Only csDropDown has an edit field; the other styles show the chosen item drawn.
  setEditable(style == csDropDown);
  update();
}

void TComboBox::PaintItem(QPainter* painter, int index, const QRect& q, TOwnerDrawState state) {
  // DrawItem runs as a callback and draws on canvas_, which it shares with the owner's handler.
  PaintOwnerDrawnItem(canvas_, painter, q, Font(), Color(), state,
                      [&](TRect rect) { DrawItem(index, rect, state); });
}

void TComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  // The handler replaces the default drawing completely, background included.
  if (style_ == csOwnerDrawFixed && OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_.FillRect(rect);
  if (index >= 0 && index < count()) {
    // Centres the text: a row 20 high and text 12 high leave 4 pixels above.
    int top = rect.Top + (rect.Height() - canvas_.TextHeight("")) / 2;
    canvas_.TextOut(rect.Left + 2, top, items_->Get(index));
  }
}

void TComboBox::paintEvent(QPaintEvent* e) {
  if (style_ == csDropDown) {
    QComboBox::paintEvent(e);
    return;
  }
  // The frame and button by the style; the shown item drawn like the list's items.
  QStylePainter painter(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // The text and icon are blanked in the style option because PaintItem draws the item itself.
  opt.currentText.clear();
  opt.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  QRect edit =
      style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  TOwnerDrawState state = odComboBoxEdit;
  // While the list is open the highlight belongs to its rows, so the closed part goes without.
  if (hasFocus() && !view()->isVisible()) state |= odSelected | odFocused;
  // With nothing selected the default style has nothing to draw, but an owner-draw handler is
  // still called, with index -1.
  if (currentIndex() >= 0 || style_ == csOwnerDrawFixed)
    PaintItem(&painter, currentIndex(), edit, state);
}

void TComboBox::showPopup() {
  // Runs before the list opens, so a handler can still fill or change the items.
  CallSafely([this] {
    if (OnDropDown) OnDropDown(this);
  });
  QComboBox::showPopup();
}

// Takes the first item whose text matches exactly, letter case included. Without a match the
// selection and focus stay as they were.
bool TComboBox::AutomationSelect(const std::string& text) {
  for (int i = 0; i < count(); ++i) {
    if (items_->Get(i) != text) continue;
    setFocus(Qt::OtherFocusReason);
    setCurrentIndex(i);
    // Emitted by hand because setCurrentIndex does not do it, and after the index is set so that
    // handlers see the new choice.
    emit activated(i);  // as the user's choice: OnClick and OnChange
    return true;
  }
  return false;
}

bool TComboBox::AutomationRead(std::string& text) const {
  text = Text();
  return true;
}

}  // namespace forms
