// The insert-disk dialog and AskForDisk.
#include "install/newdiskform.h"

#include <utility>

#include "common/fileattr.h"
#include "common/msgbox.h"
#include "common/pathstr.h"
#include "common/syspaths.h"
#include "forms/app/application.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "install/leavesetup.h"
#include "setup/state.h"

namespace {

// Kept as a function-local static, so it is constructed by the first call, even when that call
// registers a proc during static initialization elsewhere.
TDiskBrowseProc& BrowseProc() {
  static TDiskBrowseProc proc;
  return proc;
}

// The text with the blanks and control bytes at both ends removed.
std::string TrimBlanks(const std::string& text) {
  // Both ends move inward until they meet a byte above the blank; text of blanks alone makes them
  // meet and gives an empty string. The unsigned cast matters for code page 936: bytes from 0x80
  // up would be negative as signed char and be cut off as blanks.
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
    ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
    --last;
  return text.substr(first, last - first);
}

}  // namespace

void SetDiskBrowseProc(TDiskBrowseProc proc) {
  BrowseProc() = std::move(proc);
}

std::string DiskFolderWord() {
  return EngineMessage(SetupState().WindowsVersion >= 0x0400 ? msgWordFolder : msgWordDirectory);
}

TNewDiskForm::TNewDiskForm(forms::TApplication* owner) : forms::TForm(owner) {
  SetName("NewDiskForm");
  SetFont(forms::TFont());  // "宋体", GB2312, height -12
  SetBorderStyle(forms::bsDialog);
  SetPosition(forms::poScreenCenter);
  SetClientWidth(377);
  SetClientHeight(169);

  DiskPaintBox = new forms::TPaintBox(this);
  DiskPaintBox->SetName("DiskPaintBox");
  DiskPaintBox->SetBounds(8, 8, 48, 48);
  DiskPaintBox->OnPaint = [this](forms::TObject*) { DiskPaintBoxPaint(); };

  SelectDiskLabel = new forms::TLabel(this);
  SelectDiskLabel->SetName("SelectDiskLabel");
  SelectDiskLabel->SetBounds(72, 8, 297, 72);
  SelectDiskLabel->SetAutoSize(false);
  SelectDiskLabel->SetWordWrap(true);
  SelectDiskLabel->SetShowAccelChar(false);

  PathLabel = new forms::TLabel(this);
  PathLabel->SetName("PathLabel");
  PathLabel->SetBounds(8, 80, 0, 0);
  PathLabel->SetAutoSize(true);
  PathLabel->SetShowAccelChar(true);  // "路径(&P)：": Alt+P goes to PathEdit

  PathEdit = new forms::TEdit(this);
  PathEdit->SetName("PathEdit");
  PathEdit->SetBounds(8, 96, 281, 20);
  PathLabel->SetFocusControl(PathEdit);

  BrowseButton = new forms::TButton(this);
  BrowseButton->SetName("BrowseButton");
  BrowseButton->SetBounds(296, 95, 73, 23);
  BrowseButton->OnClick = [this](forms::TObject*) { BrowseButtonClick(); };

  OKButton = new forms::TButton(this);
  OKButton->SetName("OKButton");
  OKButton->SetBounds(216, 137, 73, 23);
  OKButton->SetDefault(true);
  OKButton->SetModalResult(forms::mrOk);

  CancelButton = new forms::TButton(this);
  CancelButton->SetName("CancelButton");
  CancelButton->SetBounds(296, 137, 73, 23);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(forms::mrCancel);

  // Hooked up last, when the controls the handlers use all exist.
  OnCreate = [this](forms::TObject*) { FormCreate(); };
  OnDestroy = [this](forms::TObject*) { FormDestroy(); };
  OnCloseQuery = [this](forms::TObject*, bool& canClose) { FormCloseQuery(canClose); };
}

void TNewDiskForm::FormCreate() {
  SetCaption(EngineMessage(msgDiskCaption));
  PathLabel->SetCaption(EngineMessage(msgDiskPathLabel));
  BrowseButton->SetCaption(EngineMessage(msgDiskBrowse));
  OKButton->SetCaption(EngineMessage(msgDiskOK));
  CancelButton->SetCaption(EngineMessage(msgDiskCancel));
  DiskBitmap = std::make_unique<forms::TBitmap>();
  DiskBitmap->LoadFromResourceName("DISKIMAGE");
}

void TNewDiskForm::FormDestroy() {
  DiskBitmap.reset();
}

void TNewDiskForm::DiskPaintBoxPaint() {
  // The picture exists only between FormCreate and FormDestroy; a paint outside that span draws
  // nothing.
  if (!DiskBitmap) return;
  forms::TCanvas& canvas = DiskPaintBox->Canvas();
  // Pure blue is where the dialog's background shows through.
  canvas.Brush.Color = DiskPaintBox->Color();
  // The same rectangle is destination and source, so the picture is copied unscaled.
  const forms::TRect r = DiskPaintBox->ClientRect();
  canvas.BrushCopy(r, *DiskBitmap, r, forms::RGB(0, 0, 255));
}

void TNewDiskForm::BrowseButtonClick() {
  // The proc works on a local copy, so a declined choice leaves the edit text as typed. The test
  // for an empty proc comes first because calling an empty std::function throws.
  std::string directory = TrimBlanks(PathEdit->Text());
  if (BrowseProc() && BrowseProc()(directory, *this)) PathEdit->SetText(directory);
}

// Decides by the modal result whether the dialog may close: OK needs the file to exist, Cancel
// needs a confirmation, and other results leave canClose as it came in.
void TNewDiskForm::FormCloseQuery(bool& canClose) {
  if (ModalResult() == forms::mrOk) {
    // With SETUP.2 as the file, " D:\DISK2 " becomes D:\DISK2\SETUP.2, and the box below names the
    // folder as D:\DISK2.
    const std::string path =
        FullPathOf(AppendPathSep(TrimBlanks(PathEdit->Text())) + SliceFileName);
    if (!IsExistingFile(path)) {
      // Refusing the close keeps the dialog open with the typed path, so the user can change the
      // disk or correct the path and press OK again.
      canClose = false;
      ShowMessageBoxFmt(
          EngineMessage(msgDiskFileNotFound),
          {SliceFileName, StripPathSepExceptRoot(ExtractFilePath(path)), DiskFolderWord()}, "",
          mkExclamation, MB_OK);
    }
  } else if (ModalResult() == forms::mrCancel) {
    // A cancel confirmed already (a stop signal) is not asked again.
    canClose = (InstallForm && InstallForm->CancelRequested) || AskLeaveSetup();
  }
}

bool AskForDisk(std::int32_t n, const std::string& fileName, std::string& directory) {
  // Freed on every path; the form library does not free a form its creator frees.
  struct TFreeForm {
    void operator()(TNewDiskForm* form) const { form->Free(); }
  };
  std::unique_ptr<TNewDiskForm, TFreeForm> form(new TNewDiskForm(forms::Application));
  form->AfterConstruction();
  // Must be set before ShowModal, because FormCloseQuery builds the path it checks from this name.
  form->SliceFileName = fileName;
  form->SelectDiskLabel->SetCaption(FormatMessageText(
      EngineMessage(msgDiskPrompt), {static_cast<long long>(n), DiskFolderWord()}));
  form->PathEdit->SetText(directory);
  if (form->ShowModal() != forms::mrOk) return false;
  directory = ExtractFilePath(
      FullPathOf(AppendPathSep(TrimBlanks(form->PathEdit->Text())) + form->SliceFileName));
  return true;
}
