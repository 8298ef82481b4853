/*
 * Builds a one-column tree whose nodes can be filled at the moment they expand. Expanding a node
 * runs OnExpanding, where a handler can add children through AddChild; a change of the current
 * node first swaps the pictures kept in the nodes' item data, then raises OnChange. Automation
 * finds a node by text among those present, or by a backslash path that expands the nodes on its
 * way, and selects it through SetSelected. The casts from QTreeWidgetItem rely on AddChild
 * creating the nodes.
 */
#include "forms/widgets/treeview.h"

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <deque>
#include <vector>

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"
#include "platform/base/charwalk.h"

namespace forms {

namespace {

// Both pictures stay in the item's data because the item itself shows only one icon at a time.
constexpr int kNormalIconRole = Qt::UserRole + 1;
constexpr int kSelectedIconRole = Qt::UserRole + 2;

QIcon IconOf(const QImage& image) {
  if (image.isNull()) return QIcon();
  QIcon icon;
  // The same picture in every mode: the tree marks the selection with the selected image.
  QPixmap pixmap = QPixmap::fromImage(image);
  icon.addPixmap(pixmap, QIcon::Normal);
  icon.addPixmap(pixmap, QIcon::Selected);
  icon.addPixmap(pixmap, QIcon::Active);
  return icon;
}

// Splits "a\b\c" at backslashes; a backslash that is the second byte of a double-byte
// character does not split.
std::vector<std::string> SplitPath(const std::string& path) {
  // Starting with one empty part means an empty path gives one part, and "a\" gives "a" and "".
  std::vector<std::string> parts(1);
  for (std::size_t i = 0, next = 0; i < path.size(); i = next) {
    // Stepping by whole characters means only a character's first byte is compared with the
    // backslash.
    next = win::NextChar936(path, i);
    if (path[i] == '\\')
      parts.emplace_back();
    else
      parts.back() += path.substr(i, next - i);
  }
  return parts;
}

// As a Windows tree marks the selection: behind the text only, not the picture.
class TTextSelectionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->showDecorationSelected = false;
  }
};

bool HasBackslash(const std::string& text) {
  return SplitPath(text).size() > 1;
}

}  // namespace

std::string TTreeNode::Text() const {
  return FromQString(text(0));
}

void TTreeNode::SetText(const std::string& text) {
  setText(0, ToQString(text));
}

TTreeNode* TTreeNode::Parent() const {
  return static_cast<TTreeNode*>(parent());
}

TTreeNode* TTreeNode::Item(int index) const {
  return static_cast<TTreeNode*>(child(index));
}

bool TTreeNode::HasChildren() const {
  return childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

// Turning this off hides the button only while the node is childless; existing children still show
// it.
void TTreeNode::SetHasChildren(bool on) {
  setChildIndicatorPolicy(on ? QTreeWidgetItem::ShowIndicator
                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TTreeNode::SetImages(const QImage& normal, const QImage& selected) {
  QIcon n = IconOf(normal), s = IconOf(selected.isNull() ? normal : selected);
  setData(0, kNormalIconRole, n);
  setData(0, kSelectedIconRole, s);
  // The icon is set here as well, since the swap otherwise happens only when the current node
  // changes.
  setIcon(0, isSelected() ? s : n);
}

TTreeView::TTreeView(TControl* parent) : TWinControlOf<QTreeWidget>(ParentWidget(parent)) {
  SetColor(clWindow);
  setColumnCount(1);
  header()->hide();
  setIndentation(19);
  setIconSize(QSize(16, 16));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The view does not own its delegate; the parent passed here deletes it.
  setItemDelegate(new TTextSelectionDelegate(this));
  setFocusPolicy(Qt::StrongFocus);
  // The child count is read after OnExpanding has run, so children added there keep the button.
  QObject::connect(this, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
    auto* node = static_cast<TTreeNode*>(item);
    CallSafely([&] {
      if (OnExpanding) OnExpanding(this, node);
    });
    // A node that turned out to have no children loses its button.
    if (node->childCount() == 0) node->SetHasChildren(false);
  });
  QObject::connect(this, &QTreeWidget::currentItemChanged,
                   [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                     UpdateSelectedIcons(static_cast<TTreeNode*>(previous),
                                         static_cast<TTreeNode*>(current));
                     CallSafely([&] {
                       if (OnChange) OnChange(this, static_cast<TTreeNode*>(current));
                     });
                   });
  show();
}

// Either node may be null: there is no previous one at the first selection and no current one when
// it is cleared.
void TTreeView::UpdateSelectedIcons(TTreeNode* previous, TTreeNode* current) {
  if (previous) previous->setIcon(0, previous->data(0, kNormalIconRole).value<QIcon>());
  if (current) current->setIcon(0, current->data(0, kSelectedIconRole).value<QIcon>());
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const std::string& text) {
  auto* node = new TTreeNode;
  node->SetText(text);
  if (parent)
    parent->addChild(node);
  else
    addTopLevelItem(node);
  return node;
}

TTreeNode* TTreeView::TopItem(int index) const {
  return static_cast<TTreeNode*>(topLevelItem(index));
}

TTreeNode* TTreeView::Selected() const {
  return static_cast<TTreeNode*>(currentItem());
}

// Selecting the node that is already current changes nothing in Qt, so OnChange is not raised
// again.
void TTreeView::SetSelected(TTreeNode* node) {
  setCurrentItem(node);
  if (node) scrollToItem(node);
}

// For "Desktop\My Computer", finds "Desktop" among the top nodes, expands it, then looks among its
// children. The first of equal siblings wins, the last node is not expanded, and a failed search
// leaves the nodes on the way open.
TTreeNode* TTreeView::FindByPath(const std::string& path) {
  TTreeNode* node = nullptr;
  for (const std::string& part : SplitPath(path)) {
    // Must come before the count: the expansion signal runs OnExpanding, which may add the
    // children searched next.
    if (node) node->SetExpanded(true);  // loads the children
    int count = node ? node->Count() : TopCount();
    TTreeNode* next = nullptr;
    for (int i = 0; i < count && !next; ++i) {
      TTreeNode* child = node ? node->Item(i) : TopItem(i);
      if (child->Text() == part) next = child;
    }
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

// Expands nothing, so children not yet loaded are not found.
TTreeNode* TTreeView::FindLoaded(const std::string& text) const {
  // Breadth first: the shallowest node of that text wins.
  std::deque<TTreeNode*> queue;
  for (int i = 0; i < TopCount(); ++i)
    queue.push_back(TopItem(i));
  while (!queue.empty()) {
    TTreeNode* node = queue.front();
    queue.pop_front();
    if (node->Text() == text) return node;
    for (int i = 0; i < node->Count(); ++i)
      queue.push_back(node->Item(i));
  }
  return nullptr;
}

bool TTreeView::AutomationSelect(const std::string& item) {
  // Text with a backslash is always taken as a path, so a node whose own text holds one cannot be
  // found by it.
  TTreeNode* node = HasBackslash(item) ? FindByPath(item) : FindLoaded(item);
  if (!node) return false;
  setFocus(Qt::OtherFocusReason);
  SetSelected(node);
  return true;
}

}  // namespace forms
