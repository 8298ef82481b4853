// SelDir: the select-directory dialog of the insert-disk prompt. The user points at the folder
// that holds the next data slice file: the shell's folder browser on the new shell, else the
// program's own dialog with a directory list and a drive box.
#pragma once

#include <string>

#include "controls/newdirlistbox.h"
#include "controls/newdrivecombobox.h"
#include "forms/button.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/label.h"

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

// Lets the user choose a directory; true with the chosen text in directory when the user
// confirmed, false (directory unchanged) when the user cancelled. The calling dialog is not
// used as owner: the dialog is the application's, centred on the screen.
bool SelectDirectory(std::string& directory);
