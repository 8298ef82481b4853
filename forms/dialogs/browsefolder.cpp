#include "forms/dialogs/browsefolder.h"

#include <memory>

#include "forms/core/formhost.h"
#include "forms/dialogs/shellpictures.h"
#include "platform/base/codepage.h"

namespace forms {

namespace {

// The browser's own texts, as a Chinese Windows shows them.
struct TBrowseTexts {
  std::string caption = win::Utf8ToAnsi("浏览文件夹");
  std::string ok = win::Utf8ToAnsi("确定");
  std::string cancel = win::Utf8ToAnsi("取消");
};

const TBrowseTexts& Texts() {
  static const TBrowseTexts texts;
  return texts;
}

}  // namespace

TBrowseFolderForm::TBrowseFolderForm(TApplication* owner, const win::BrowseRequest& request)
    : TForm(owner), request_(request) {
  SetName("BrowseFolderForm");
  SetFont(TFont());  // "宋体", GB2312, height -12
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(288);
  SetClientHeight(300);
  SetCaption(Texts().caption);

  TitleLabel = new TLabel(this);
  TitleLabel->SetName("TitleLabel");
  TitleLabel->SetBounds(8, 8, 272, 32);
  TitleLabel->SetAutoSize(false);
  TitleLabel->SetShowAccelChar(false);
  TitleLabel->SetWordWrap(true);
  TitleLabel->SetCaption(request_.title);

  FolderTree = new TTreeView(this);
  FolderTree->SetName("FolderTree");
  FolderTree->SetBounds(8, 44, 272, 214);
  FolderTree->setRootIsDecorated(false);  // the top item has no button: it is always open
  FolderTree->OnExpanding = [this](TObject* s, TTreeNode* n) { FolderTreeExpanding(s, n); };
  FolderTree->OnChange = [this](TObject* s, TTreeNode* n) { FolderTreeChange(s, n); };

  OKButton = new TButton(this);
  OKButton->SetName("OKButton");
  OKButton->SetBounds(126, 268, 73, 23);
  OKButton->SetCaption(Texts().ok);
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);

  CancelButton = new TButton(this);
  CancelButton->SetName("CancelButton");
  CancelButton->SetBounds(207, 268, 73, 23);
  CancelButton->SetCaption(Texts().cancel);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);

  // The tree opens with its top item expanded and selected.
  TTreeNode* root = AddItem(nullptr, request_.root);
  root->SetExpanded(true);
  FolderTree->SetSelected(root);
  SetActiveControl(FolderTree);
  // As Windows tells a browse callback: first that the browser is up, then the selection.
  OnShow = [this](TObject*) {
    shown_ = true;
    if (request_.initialized) request_.initialized();
    if (request_.selectionChanged && ItemOf()) request_.selectionChanged(*ItemOf());
  };
}

const win::ShellItem* TBrowseFolderForm::ItemOf(TTreeNode* node) const {
  if (!node) node = FolderTree->Selected();
  if (!node) return nullptr;
  return &items_[static_cast<std::size_t>(node->Data)];
}

TTreeNode* TBrowseFolderForm::AddItem(TTreeNode* parent, const win::ShellItem& item) {
  TTreeNode* node = FolderTree->AddChild(parent, item.name);
  node->Data = static_cast<std::intptr_t>(items_.size());
  items_.push_back(item);
  loaded_.push_back(false);
  node->SetHasChildren(item.mayHaveChildren);
  TShellPictures pictures = ShellPicturesOf(item);
  node->SetImages(pictures.Normal, pictures.Selected);
  return node;
}

void TBrowseFolderForm::FolderTreeExpanding(TObject*, TTreeNode* node) {
  auto index = static_cast<std::size_t>(node->Data);
  if (loaded_[index]) return;
  loaded_[index] = true;
  // Children are read when the user first opens an item: a floppy is touched only then.
  win::ShellItem item = items_[index];
  for (const win::ShellItem& child : win::ShellItemChildren(item))
    AddItem(node, child);
}

void TBrowseFolderForm::FolderTreeChange(TObject*, TTreeNode* node) {
  const win::ShellItem* item = node ? ItemOf(node) : nullptr;
  // Under BIF_RETURNONLYFSDIRS only a file-system folder can be confirmed.
  OKButton->SetEnabled(item && (!request_.onlyFileSystem || !item->path.empty()));
  if (item && shown_ && request_.selectionChanged) request_.selectionChanged(*item);
}

void InstallBrowseFolderDialog() {
  win::SetBrowseForFolderHook([](const win::BrowseRequest& request, win::ShellItem& chosen) {
    if (!Application) return false;
    // Freed on every path, also when an exception passes.
    struct TFreeForm {
      void operator()(TBrowseFolderForm* form) const { form->Free(); }
    };
    std::unique_ptr<TBrowseFolderForm, TFreeForm> form(new TBrowseFolderForm(Application, request));
    if (form->ShowModal() != mrOk) return false;
    const win::ShellItem* item = form->ItemOf();
    if (!item) return false;
    chosen = *item;
    return true;
  });
}

}  // namespace forms
