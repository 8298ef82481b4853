// TWizardForm (unit Wizard): the dialog in which the user walks through setup before and
// after the installation: eight pages in a fixed order, the pages that the setup data does
// not need passed over, the application directory, the program group and the no-icons
// choice collected, and control handed back to the background window twice (after the ready
// page and after the finished page) through its step message.
#pragma once

#include <memory>
#include <string>

#include "controls/newdirlistbox.h"
#include "controls/newdrivecombobox.h"
#include "forms/graphics/bitmap.h"
#include "forms/widgets/bevel.h"
#include "forms/widgets/button.h"
#include "forms/widgets/checkbox.h"
#include "forms/widgets/edit.h"
#include "forms/widgets/label.h"
#include "forms/widgets/listbox.h"
#include "forms/widgets/memo.h"
#include "forms/widgets/notebook.h"
#include "forms/widgets/paintbox.h"
#include "forms/widgets/radiobutton.h"
#include "install/childform.h"

enum TWizardPage {
  pgWelcome,
  pgLicense,
  pgInfoBefore,
  pgSelectFolder,
  pgSelectGroup,
  pgReady,
  pgInfoAfter,
  pgFinished,
};

// The page's name as the transcript writes it ("pgSelectFolder").
const char* WizardPageName(TWizardPage page);

class TWizardForm : public TSetupChildForm {
 public:
  explicit TWizardForm(forms::TApplication* owner);
  ~TWizardForm() override;

  // The outer notebook (main, license, info before, info after) and its controls.
  forms::TNotebook* Notebook1;
  forms::TPage* MainPage;
  forms::TPage* LicensePage;
  forms::TPage* InfoBeforePage;
  forms::TPage* InfoAfterPage;
  forms::TPaintBox* PicturePaintBox;
  forms::TLabel* ClickLabel;
  forms::TBevel* Bevel;
  // The inner notebook of the main page (welcome, directory, group, ready, finished).
  forms::TNotebook* Notebook2;
  forms::TPage* WelcomePage;
  forms::TPage* SelectDirPage;
  forms::TPage* SelectGroupPage;
  forms::TPage* ReadyPage;
  forms::TPage* FinishedPage;
  forms::TPaintBox* WelcomeBox;
  forms::TLabel* SelectFolderLabel;
  forms::TEdit* DirEdit;
  TNewDirectoryListBox* DirList;
  TNewDriveComboBox* DriveList;
  forms::TLabel* DiskSpaceLabel;
  forms::TLabel* IconsLabel;
  forms::TEdit* GroupEdit;
  forms::TListBox* GroupList;
  forms::TCheckBox* NoIconsCheck;
  forms::TLabel* ReadyLabel;
  forms::TLabel* FinishedLabel;
  forms::TCheckBox* ShowReadmeCheck;
  forms::TRadioButton* YesRadio;
  forms::TRadioButton* NoRadio;
  forms::TPaintBox* LicenseIcon;
  forms::TLabel* LicenseLabel1;
  forms::TMemo* LicenseMemo;
  forms::TLabel* LicenseLabel2;
  forms::TPaintBox* ReadmeBeforeIcon;
  forms::TLabel* InfoBeforeLabel;
  forms::TMemo* InfoBeforeMemo;
  forms::TLabel* InfoBeforeClickLabel;
  forms::TPaintBox* ReadmeAfterIcon;
  forms::TLabel* InfoAfterLabel;
  forms::TMemo* InfoAfterMemo;
  forms::TLabel* InfoAfterClickLabel;
  forms::TButton* BackButton;
  forms::TButton* NextButton;
  forms::TButton* CancelButton;

  TWizardPage CurrentPage = pgWelcome;
  // Set while the wizard closes itself, so that its close query lets it go.
  bool InternalClose = false;
  // Set by the first FormShow, which alone initialises the pages.
  bool ShowDone = false;
  // The picture of resource WIZARDIMAGE.
  std::unique_ptr<forms::TBitmap> WizardBitmap;

  // Shows CurrentPage: notebooks, buttons, captions, ClickLabel and the focus.
  void UpdatePage();
  // Whether CurrentPage is to be passed over.
  bool IsPageOmitted() const;
  // Fills GroupList with the existing program groups; every failure is swallowed.
  void FillGroupList();

  void FormCreate(forms::TObject* Sender);
  void FormShow(forms::TObject* Sender);
  void FormDestroy(forms::TObject* Sender);
  void FormCloseQuery(forms::TObject* Sender, bool& CanClose);
  void NextButtonClick(forms::TObject* Sender);
  void BackButtonClick(forms::TObject* Sender);
  void CancelButtonClick(forms::TObject* Sender);
  void DirListChange(forms::TObject* Sender);
  void GroupEditChange(forms::TObject* Sender);
  void GroupListClick(forms::TObject* Sender);
  void NoIconsCheckClick(forms::TObject* Sender);
  void PicturePaintBoxPaint(forms::TObject* Sender);
  void WelcomeBoxPaint(forms::TObject* Sender);
  void SetupIconPaint(forms::TObject* Sender);

 private:
  void CreateControls();
  void CreateMainPage();
  void CreateTextPages();
  void ConnectEvents();
  void PlaceOnBackground();
  void PlaceButtons();
  void SetTexts();
  void InitDirectory();
  void InitGroup();
};
