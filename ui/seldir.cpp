// SelDir: the select-directory dialog of the insert-disk prompt.
#include "ui/seldir.h"

#include <memory>

#include "common/exception.h"
#include "common/platformfunc.h"
#include "forms/app/application.h"
#include "ui/messages.h"

// Asks the user for a folder and passes the path back only on confirmation. SelectDirectory picks
// the route: the shell's browser when HasNewShell() holds, otherwise a TSelDirForm run modally. In
// the form, the directory list's change event copies its folder into the edit, and the edit's text
// becomes the result. The constructor only builds and links controls; captions and the first edit
// text come from FormCreate.
TSelDirForm::TSelDirForm(forms::TApplication* owner) : forms::TForm(owner) {
  SetName("SelDirForm");
  SetFont(forms::TFont());  // "宋体", GB2312, height -12
  SetBorderStyle(forms::bsDialog);
  SetPosition(forms::poScreenCenter);
  SetClientWidth(257);
  SetClientHeight(233);

  // Created in tab order.
  SelectDirectoryLabel = new forms::TLabel(this);
  SelectDirectoryLabel->SetName("SelectDirectoryLabel");
  SelectDirectoryLabel->SetBounds(8, 8, 241, 31);
  SelectDirectoryLabel->SetAutoSize(false);
  SelectDirectoryLabel->SetShowAccelChar(false);
  SelectDirectoryLabel->SetWordWrap(true);

  DirEdit = new forms::TEdit(this);
  DirEdit->SetName("DirEdit");
  DirEdit->SetBounds(8, 40, 241, 20);

  DirList = new TNewDirectoryListBox(this);
  DirList->SetName("DirList");
  DirList->SetBounds(8, 64, 241, 97);
  DirList->SetItemHeight(15);
  DirList->OnChange = [this](forms::TObject* sender) { DirListChange(sender); };

  DriveList = new TNewDriveComboBox(this);
  DriveList->SetName("DriveList");
  DriveList->SetBounds(8, 168, 241, 22);
  // DirList must exist by now, since the drive box is given the list it works on.
  DriveList->SetDirList(DirList);

  OKButton = new forms::TButton(this);
  OKButton->SetName("OKButton");
  OKButton->SetBounds(96, 201, 73, 23);
  OKButton->SetDefault(true);
  // Neither button has a click handler; the modal result alone closes the dialog and tells
  // ShowSelDirForm how it ended.
  OKButton->SetModalResult(forms::mrOk);

  CancelButton = new forms::TButton(this);
  CancelButton->SetName("CancelButton");
  CancelButton->SetBounds(176, 201, 73, 23);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(forms::mrCancel);

  OnCreate = [this](forms::TObject* sender) { FormCreate(sender); };
}

void TSelDirForm::FormCreate(forms::TObject*) {
  SetCaption(UiMessage(msgSelDirCaption));
  SelectDirectoryLabel->SetCaption(UiMessage(msgSelDirPrompt));
  OKButton->SetCaption(UiMessage(msgSelDirOK));
  CancelButton->SetCaption(UiMessage(msgSelDirCancel));
  DirEdit->SetText(DirList->Directory());
}

// The link runs one way: typing in DirEdit does not move the list, but the next change in the list
// overwrites what was typed.
void TSelDirForm::DirListChange(forms::TObject*) {
  DirEdit->SetText(DirList->Directory());
}

namespace {

// The shell's folder browser; the item list it returns is freed in every case.
bool BrowseForDirectory(std::string& directory, win::HWND callingDialog) {
  win::ComPtr<win::IMalloc> allocator;
  if (win::FAILED(win::SHGetMalloc(reinterpret_cast<win::IMalloc**>(allocator.PutVoid()))))
    allocator.Reset();  // goes on without one
  // The shell requires room for MAX_PATH characters here. It receives only the folder's display
  // name; the full path is taken from the item list below.
  char displayName[win::MAX_PATH] = {};
  win::BROWSEINFOA info;
  info.hwndOwner = callingDialog;
  info.pszDisplayName = displayName;
  info.lpszTitle = UiMessage(msgSelDirPrompt).c_str();
  info.ulFlags = win::BIF_RETURNONLYFSDIRS;
  struct TFreeList {
    win::IMalloc* allocator;
    void operator()(win::ITEMIDLIST* list) const {
      if (allocator) allocator->Free(list);
    }
  };
  // Declared after allocator, so the list is released first, while the allocator is still held.
  std::unique_ptr<win::ITEMIDLIST, TFreeList> list(win::SHBrowseForFolderA(&info),
                                                   TFreeList{allocator.Get()});
  if (!list) return false;
  char path[win::MAX_PATH];
  // Fails for an item that has no file system path; directory is written only after this, so it
  // keeps its old value.
  if (!win::SHGetPathFromIDListA(list.get(), path)) return false;
  directory = path;
  return true;
}

// The program's own dialog, for Windows before 4.0.
bool ShowSelDirForm(std::string& directory) {
  // Freed on every path; the form library does not free a form its creator frees.
  struct TFreeForm {
    void operator()(TSelDirForm* form) const { form->Free(); }
  };
  std::unique_ptr<TSelDirForm, TFreeForm> form(new TSelDirForm(forms::Application));
  form->AfterConstruction();
  try {
    form->DirList->SetDirectory(directory);
  } catch (const EInOutError&) {
    // A folder that does not exist leaves the list where it started.
  }
  if (form->ShowModal() != forms::mrOk) return false;
  // Read from the edit rather than the list, so a typed path counts too.
  directory = form->DirEdit->Text();
  return true;
}

}  // namespace

bool SelectDirectory(std::string& directory, win::HWND callingDialog) {
  if (HasNewShell()) return BrowseForDirectory(directory, callingDialog);
  return ShowSelDirForm(directory);
}
