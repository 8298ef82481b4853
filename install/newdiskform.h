// TNewDiskForm: the insert-disk dialog that asks for the disk holding the next data slice
// file, and AskForDisk, which shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "forms/core/form.h"
#include "forms/graphics/bitmap.h"
#include "forms/widgets/button.h"
#include "forms/widgets/edit.h"
#include "forms/widgets/label.h"
#include "forms/widgets/paintbox.h"

class TNewDiskForm : public forms::TForm {
 public:
  explicit TNewDiskForm(forms::TApplication* owner);

  forms::TPaintBox* DiskPaintBox;
  forms::TLabel* SelectDiskLabel;
  forms::TLabel* PathLabel;
  forms::TEdit* PathEdit;
  forms::TButton* BrowseButton;
  forms::TButton* OKButton;
  forms::TButton* CancelButton;

  std::string SliceFileName;                   // the file the dialog looks for, such as SETUP.2
  std::unique_ptr<forms::TBitmap> DiskBitmap;  // the picture DISKIMAGE

 private:
  void FormCreate();
  void FormDestroy();
  void DiskPaintBoxPaint();
  void BrowseButtonClick();
  void FormCloseQuery(bool& canClose);
};

// Shows the dialog for disk n and file name (SETUP.n), starting at directory. True with the
// chosen directory (full path, with its trailing backslash) when the user confirmed a folder
// holding the file; false, directory unchanged, when the user left the dialog.
bool AskForDisk(std::int32_t n, const std::string& fileName, std::string& directory);

// The folder choice behind the dialog's Browse button: the select-directory dialog of the
// user interface, which registers itself here (the engine sits below it). True with the
// chosen folder in directory when the user confirmed. Without one, Browse does nothing.
using TDiskBrowseProc = std::function<bool(std::string& directory, forms::TForm& dialog)>;
void SetDiskBrowseProc(TDiskBrowseProc proc);

// "文件夹" on Windows 4.0 and later, "目录" before: the word the dialog's texts use.
std::string DiskFolderWord();
