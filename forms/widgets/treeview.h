// TTreeView: a tree of nodes with lines, expand buttons and small pictures, whose children
// can be loaded when a node is first expanded.
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "forms/core/control.h"

class QImage;

namespace forms {

class TTreeView;

// A node of a tree view; the tree owns it.
class TTreeNode : public QTreeWidgetItem {
 public:
  std::string Text() const;
  void SetText(const std::string& text);
  TTreeNode* Parent() const;
  int Count() const { return childCount(); }
  TTreeNode* Item(int index) const;
  // Whether the node shows an expand button before its children are loaded.
  bool HasChildren() const;
  void SetHasChildren(bool on);
  bool Expanded() const { return isExpanded(); }
  void SetExpanded(bool on) { setExpanded(on); }
  // The node's picture and the one shown while it is selected (null image: none).
  void SetImages(const QImage& normal, const QImage& selected);
  std::intptr_t Data = 0;

 private:
  friend class TTreeView;
  TTreeNode() = default;
};

using TTreeNodeEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

class TTreeView : public TWinControlOf<QTreeWidget> {
 public:
  explicit TTreeView(TControl* parent);

  // Adds a node as the last child of parent (null: a top node).
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  int TopCount() const { return topLevelItemCount(); }
  TTreeNode* TopItem(int index) const;
  TTreeNode* Selected() const;
  // Selects a node (null: none) and makes it visible; raises OnChange.
  void SetSelected(TTreeNode* node);

  // Raised when a node is expanded (its children can be added now), and after the
  // selection changed.
  TTreeNodeEvent OnExpanding;
  TTreeNodeEvent OnChange;

  // TEXT: the text of a node already in the tree, or the texts from a top node down joined
  // with backslashes ("Desktop\\My Computer\\(C:)"), the nodes on the way expanded.
  bool AutomationSelect(const std::string& item) override;

 private:
  TTreeNode* FindByPath(const std::string& path);
  TTreeNode* FindLoaded(const std::string& text) const;
  void UpdateSelectedIcons(TTreeNode* previous, TTreeNode* current);
};

}  // namespace forms
