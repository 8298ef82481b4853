// The wizard's window and controls: positions and sizes in pixels at 96 pixels per inch,
// settings and the tab order (creation order: the buttons first, then the outer notebook's
// pages).
#include <string>

#include "forms/app/application.h"
#include "ui/wizard.h"

using namespace forms;

namespace {

// Builds the wizard's tree of controls and hooks up its events; captions and the choice of page
// are left to other methods. The constructor fixes the window's size and runs CreateControls,
// which makes the buttons and the outer notebook and then has CreateMainPage and CreateTextPages
// fill the pages. ConnectEvents runs last because it reaches through the control pointers set
// before it. Positions are relative to the page or window that holds the control.
template <class T>
T* Make(TControl* parent, const char* name, int left, int top, int width, int height) {
  T* control = new T(parent);
  control->SetName(name);
  control->SetBounds(left, top, width, height);
  return control;
}

// A label of fixed size that shows "&" literally, wrapping its words when asked to.
TLabel* MakeLabel(TControl* parent, const char* name, int left, int top, int width, int height,
                  bool wordWrap) {
  TLabel* label = Make<TLabel>(parent, name, left, top, width, height);
  // Without this the label would resize itself to its caption and lose the bounds given above.
  label->SetAutoSize(false);
  label->SetShowAccelChar(false);
  label->SetWordWrap(wordWrap);
  return label;
}

// A read-only text with a vertical scroll bar; Enter goes to the default button.
TMemo* MakeTextMemo(TControl* parent, const char* name, int height) {
  // Left, top and width are shared by the three text pages; only the height varies with what
  // stands below. 153 ends at 201, above LicenseLabel2 at 208; 177 ends at 225, above the click
  // labels at 232.
  TMemo* memo = Make<TMemo>(parent, name, 8, 48, 393, height);
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetWantReturns(false);
  return memo;
}

}  // namespace

TWizardForm::TWizardForm(TApplication* owner) : TSetupChildForm(owner) {
  SetName("WizardForm");
  SetFont(TFont());  // "宋体", GB2312, height -12, for the window and every control
  SetBorderStyle(bsDialog);
  SetClientWidth(409);
  // The notebook takes the upper 257 pixels and the 23-pixel buttons reach 280, which leaves a
  // margin of 9.
  SetClientHeight(289);
  CreateControls();
  ConnectEvents();
}

TWizardForm::~TWizardForm() = default;

void TWizardForm::CreateControls() {
  // The button row; the lefts and widths follow from the screen in FormCreate.
  BackButton = Make<TButton>(this, "BackButton", 0, 257, 75, 23);
  NextButton = Make<TButton>(this, "NextButton", 0, 257, 75, 23);
  NextButton->SetDefault(true);
  CancelButton = Make<TButton>(this, "CancelButton", 0, 257, 75, 23);
  CancelButton->SetCancel(true);

  Notebook1 = Make<TNotebook>(this, "Notebook1", 0, 0, 409, 257);
  MainPage = Notebook1->AddPage("MainPage");
  LicensePage = Notebook1->AddPage("LicensePage");
  InfoBeforePage = Notebook1->AddPage("InfoBeforePage");
  InfoAfterPage = Notebook1->AddPage("InfoAfterPage");
  // Both calls use the pages added above as parents, so they cannot come earlier.
  CreateMainPage();
  CreateTextPages();
}

void TWizardForm::CreateMainPage() {
  PicturePaintBox = Make<TPaintBox>(MainPage, "PicturePaintBox", 8, 8, 119, 233);
  // ClickLabel and Bevel belong to MainPage, not to Notebook2, so they stay in place while the
  // inner pages change.
  ClickLabel = MakeLabel(MainPage, "ClickLabel", 136, 228, 265, 13, true);
  Bevel = Make<TBevel>(MainPage, "Bevel", 8, 248, 393, 8);
  // Only the top edge is drawn, which makes the bevel a single line at 248 despite its height of
  // 8.
  Bevel->SetShape(bsTopLine);

  // Starts just right of the picture, which ends at 127, and reaches the window's right edge: 128
  // + 281 = 409. Its bottom at 225 leaves room for ClickLabel at 228.
  Notebook2 = Make<TNotebook>(MainPage, "Notebook2", 128, 0, 281, 225);
  WelcomePage = Notebook2->AddPage("WelcomePage");
  SelectDirPage = Notebook2->AddPage("SelectDirPage");
  SelectGroupPage = Notebook2->AddPage("SelectGroupPage");
  ReadyPage = Notebook2->AddPage("ReadyPage");
  FinishedPage = Notebook2->AddPage("FinishedPage");

  WelcomeBox = Make<TPaintBox>(WelcomePage, "WelcomeBox", 8, 8, 265, 209);

  SelectFolderLabel = MakeLabel(SelectDirPage, "SelectFolderLabel", 8, 8, 265, 29, true);
  DirEdit = Make<TEdit>(SelectDirPage, "DirEdit", 16, 40, 249, 20);
  DirEdit->SetMaxLength(255);
  DirList = Make<TNewDirectoryListBox>(SelectDirPage, "DirList", 16, 64, 249, 105);
  DirList->SetItemHeight(15);
  DriveList = Make<TNewDriveComboBox>(SelectDirPage, "DriveList", 16, 176, 249, 22);
  DriveList->SetDirList(DirList);
  DiskSpaceLabel = MakeLabel(SelectDirPage, "DiskSpaceLabel", 8, 206, 265, 13, false);

  IconsLabel = MakeLabel(SelectGroupPage, "IconsLabel", 8, 8, 265, 29, true);
  GroupEdit = Make<TEdit>(SelectGroupPage, "GroupEdit", 16, 40, 249, 20);
  GroupEdit->SetMaxLength(63);
  GroupList = Make<TListBox>(SelectGroupPage, "GroupList", 16, 64, 249, 129);
  GroupList->SetItemHeight(12);
  // Sorting means an entry's index need not match the order in which FillGroupList added it, so
  // look entries up in Items.
  GroupList->SetSorted(true);
  NoIconsCheck = Make<TCheckBox>(SelectGroupPage, "NoIconsCheck", 8, 200, 265, 17);

  ReadyLabel = MakeLabel(ReadyPage, "ReadyLabel", 8, 8, 265, 209, true);

  FinishedLabel = MakeLabel(FinishedPage, "FinishedLabel", 8, 8, 265, 60, true);
  // Shares top 80 with YesRadio. Both start hidden, and showing the readme box together with the
  // restart choice would make them overlap.
  ShowReadmeCheck = Make<TCheckBox>(FinishedPage, "ShowReadmeCheck", 8, 80, 257, 17);
  ShowReadmeCheck->SetChecked(true);
  ShowReadmeCheck->Hide();
  YesRadio = Make<TRadioButton>(FinishedPage, "YesRadio", 8, 80, 265, 17);
  // Yes is preselected; the two radio buttons share a parent, so choosing NoRadio clears this one.
  YesRadio->SetChecked(true);
  YesRadio->SetTabStop(true);
  YesRadio->Hide();
  NoRadio = Make<TRadioButton>(FinishedPage, "NoRadio", 8, 104, 265, 17);
  NoRadio->Hide();
}

void TWizardForm::CreateTextPages() {
  LicenseIcon = Make<TPaintBox>(LicensePage, "LicenseIcon", 8, 8, 32, 32);
  LicenseLabel1 = MakeLabel(LicensePage, "LicenseLabel1", 56, 8, 345, 30, true);
  LicenseMemo = MakeTextMemo(LicensePage, "LicenseMemo", 153);
  LicenseLabel2 = MakeLabel(LicensePage, "LicenseLabel2", 8, 208, 393, 39, true);

  // Same arrangement as the license page, but the lower label is 16 high instead of 39, which
  // gives the memo 24 more pixels.
  ReadmeBeforeIcon = Make<TPaintBox>(InfoBeforePage, "ReadmeBeforeIcon", 8, 8, 32, 32);
  InfoBeforeLabel = MakeLabel(InfoBeforePage, "InfoBeforeLabel", 56, 8, 345, 30, true);
  InfoBeforeMemo = MakeTextMemo(InfoBeforePage, "InfoBeforeMemo", 177);
  InfoBeforeClickLabel = MakeLabel(InfoBeforePage, "InfoBeforeClickLabel", 8, 232, 393, 16, true);

  ReadmeAfterIcon = Make<TPaintBox>(InfoAfterPage, "ReadmeAfterIcon", 8, 8, 32, 32);
  InfoAfterLabel = MakeLabel(InfoAfterPage, "InfoAfterLabel", 56, 8, 345, 30, true);
  InfoAfterMemo = MakeTextMemo(InfoAfterPage, "InfoAfterMemo", 177);
  InfoAfterClickLabel = MakeLabel(InfoAfterPage, "InfoAfterClickLabel", 8, 232, 393, 16, true);
}

// Connected after all controls have their starting values, so setting those up runs none of these
// handlers. Each handler captures the bare this pointer and must not be called once the wizard is
// gone.
void TWizardForm::ConnectEvents() {
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
  NextButton->OnClick = [this](TObject* sender) { NextButtonClick(sender); };
  BackButton->OnClick = [this](TObject* sender) { BackButtonClick(sender); };
  CancelButton->OnClick = [this](TObject* sender) { CancelButtonClick(sender); };
  // DriveList gets no handler here; it is tied to DirList through SetDirList.
  DirList->OnChange = [this](TObject* sender) { DirListChange(sender); };
  // This handler and the next one write into each other's control. Each empties the other's event
  // member while it does so and puts it back afterwards, which prevents a loop.
  GroupEdit->OnChange = [this](TObject* sender) { GroupEditChange(sender); };
  GroupList->OnClick = [this](TObject* sender) { GroupListClick(sender); };
  NoIconsCheck->OnClick = [this](TObject* sender) { NoIconsCheckClick(sender); };
  PicturePaintBox->OnPaint = [this](TObject* sender) { PicturePaintBoxPaint(sender); };
  WelcomeBox->OnPaint = [this](TObject* sender) { WelcomeBoxPaint(sender); };
  // One paint handler serves all three icons and is given the box to paint as its sender.
  for (TPaintBox* icon : {LicenseIcon, ReadmeBeforeIcon, ReadmeAfterIcon})
    icon->OnPaint = [this](TObject* sender) { SetupIconPaint(sender); };
}
