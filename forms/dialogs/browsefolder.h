// The folder browser's window: the shell's name space as a tree under a title text, with
// OK and Cancel. InstallBrowseFolderDialog makes it the window of win::SHBrowseForFolderA.
#pragma once

#include <deque>

#include "forms/core/form.h"
#include "forms/widgets/button.h"
#include "forms/widgets/label.h"
#include "forms/widgets/treeview.h"
#include "platform/shell32/shellbrowse.h"

namespace forms {

class TBrowseFolderForm : public TForm {
 public:
  TBrowseFolderForm(TApplication* owner, const win::BrowseRequest& request);

  TLabel* TitleLabel;
  TTreeView* FolderTree;
  TButton* OKButton;
  TButton* CancelButton;

  // The item of a node (the selected one when node is null); null when there is none.
  const win::ShellItem* ItemOf(TTreeNode* node = nullptr) const;

 private:
  TTreeNode* AddItem(TTreeNode* parent, const win::ShellItem& item);
  void FolderTreeExpanding(TObject* Sender, TTreeNode* Node);
  void FolderTreeChange(TObject* Sender, TTreeNode* Node);

  win::BrowseRequest request_;
  std::deque<win::ShellItem> items_;  // node data points here
  std::deque<bool> loaded_;           // whether an item's children are in the tree
  bool shown_ = false;
};

// Registers the folder browser with the platform (the application does it when it starts).
void InstallBrowseFolderDialog();

}  // namespace forms
