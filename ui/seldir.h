// SelDir: the directory choice of the insert-disk prompt (the shell's folder browser, or the
// program's own dialog on older Windows).
#pragma once

#include <string>

#include "controls/newdirlistbox.h"
#include "controls/newdrivecombobox.h"
#include "forms/core/form.h"
#include "forms/widgets/button.h"
#include "forms/widgets/edit.h"
#include "forms/widgets/label.h"
#include "platform/shell32/shellbrowse.h"

class TSelDirForm : public forms::TForm {
 public:
  explicit TSelDirForm(forms::TApplication* owner);

  forms::TLabel* SelectDirectoryLabel;
  forms::TEdit* DirEdit;
  TNewDirectoryListBox* DirList;
  TNewDriveComboBox* DriveList;
  forms::TButton* OKButton;
  forms::TButton* CancelButton;

 private:
  void FormCreate(forms::TObject* Sender);
  void DirListChange(forms::TObject* Sender);
};

// Lets the user choose the folder of the next disk: true with the chosen path in directory
// when the user confirmed, false (directory unchanged) when the user cancelled. On the new
// shell this is the shell's folder browser, owned by the calling dialog's window (the given
// text is not shown there); otherwise the program's own dialog, the application's, centred
// on the screen and starting at the given directory.
bool SelectDirectory(std::string& directory, win::HWND callingDialog = 0);
