// The wizard's pages and navigation: the page table, the pages passed over, Next, Back, the
// display of a page and the close query that goes through the background window.
#include "forms/app/application.h"
#include "forms/core/hooks.h"
#include "setup/state.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/wizard.h"
#include "ui/wizardchecks.h"

using namespace forms;

namespace {

struct TPageInfo {
  const char* Name;
  int Outer;  // page of Notebook1: 0 main, 1 license, 2 info before, 3 info after
  int Inner;  // page of Notebook2 (-1: none, left as it is)
  TUiMessage Caption;
  TUiMessage NextCaption;
  TUiMessage CancelCaption;
};

constexpr TPageInfo kPages[] = {
    {"pgWelcome", 0, 0, msgWizardWelcomeCaption, msgButtonNext, msgButtonCancel},
    {"pgLicense", 1, -1, msgWizardLicenseCaption, msgButtonYes, msgButtonNo},
    {"pgInfoBefore", 2, -1, msgWizardInfoCaption, msgButtonNext, msgButtonCancel},
    {"pgSelectFolder", 0, 1, msgWizardSelectFolderCaption, msgButtonNext, msgButtonCancel},
    {"pgSelectGroup", 0, 2, msgWizardSelectGroupCaption, msgButtonNext, msgButtonCancel},
    {"pgReady", 0, 3, msgWizardReadyCaption, msgButtonInstall, msgButtonCancel},
    {"pgInfoAfter", 3, -1, msgWizardInfoCaption, msgButtonNext, msgButtonCancel},
    {"pgFinished", 0, 4, msgWizardFinishedCaption, msgButtonFinish, msgButtonCancel},
};

}  // namespace

const char* WizardPageName(TWizardPage page) {
  return kPages[page].Name;
}

bool TWizardForm::IsPageOmitted() const {
  const TSetupState& state = SetupState();
  const unsigned options = state.SetupHeader.Options;
  switch (CurrentPage) {
    case pgLicense:
      return state.LicenseText.empty();
    case pgInfoBefore:
      return state.InfoBeforeText.empty();
    case pgSelectFolder:
      return (options & hoNoDirPage) != 0 || (options & hoOwnAppDir) == 0;
    case pgSelectGroup:
      return (options & hoNoGroupPage) != 0 || !state.IconsWanted;
    default:
      return false;
  }
}

void TWizardForm::NextButtonClick(TObject*) {
  if (CurrentPage == pgSelectFolder && !ValidateDirectory(*DirEdit)) return;
  if (CurrentPage == pgSelectGroup && !ValidateGroupName(*GroupEdit, NoIconsCheck->Checked()))
    return;
  if (CurrentPage == pgReady || CurrentPage == pgFinished) {
    // Hand over to the background window: hidden (not destroyed) until it shows the wizard
    // again, and the step message posted once the close is over.
    KeepHidden = true;
    InternalClose = true;
    try {
      Close();
    } catch (...) {
      InternalClose = false;
      throw;
    }
    InternalClose = false;
    PostMessage(MainForm, WM_STARTNEXTSTEP);
    return;
  }
  // pgReady is never passed over, so the walk always ends.
  do
    CurrentPage = static_cast<TWizardPage>(CurrentPage + 1);
  while (IsPageOmitted());
  UpdatePage();
}

void TWizardForm::BackButtonClick(TObject*) {
  if (CurrentPage == pgWelcome) return;
  do
    CurrentPage = static_cast<TWizardPage>(CurrentPage - 1);
  while (IsPageOmitted());
  UpdatePage();
}

void TWizardForm::CancelButtonClick(TObject*) {
  Close();  // the close query asks through the background window
}

void TWizardForm::UpdatePage() {
  const TPageInfo& page = kPages[CurrentPage];
  const bool infoAfter = !SetupState().InfoAfterText.empty();
  Notebook1->SetPageIndex(page.Outer);
  if (page.Inner >= 0) Notebook2->SetPageIndex(page.Inner);

  bool back = CurrentPage != pgWelcome && CurrentPage != pgInfoAfter && CurrentPage != pgFinished;
  if (CurrentPage == pgFinished) back = infoAfter;
  BackButton->SetVisible(back);
  CancelButton->SetVisible(CurrentPage <= pgReady);

  BackButton->SetCaption(UiMessage(msgButtonBack));
  NextButton->SetCaption(UiMessage(page.NextCaption));
  CancelButton->SetCaption(UiMessage(page.CancelCaption));
  SetCaption(UiMessage(page.Caption));
  const bool noClickText =
      CurrentPage == pgWelcome || CurrentPage == pgReady || CurrentPage == pgFinished;
  ClickLabel->SetCaption(noClickText ? std::string() : UiMessage(msgClickNext));

  switch (CurrentPage) {
    case pgLicense:
      SetActiveControl(LicenseMemo);
      break;
    case pgInfoBefore:
      SetActiveControl(InfoBeforeMemo);
      break;
    case pgSelectFolder:
      SetActiveControl(DirEdit);
      break;
    case pgSelectGroup:
      SetActiveControl(NoIconsCheck->Checked() ? static_cast<TWinControl*>(NoIconsCheck)
                                               : GroupEdit);
      break;
    case pgInfoAfter:
      SetActiveControl(InfoAfterMemo);
      break;
    case pgFinished:
      if (ShowReadmeCheck->Visible())
        SetActiveControl(ShowReadmeCheck);
      else if (YesRadio->Visible() && YesRadio->Checked())
        SetActiveControl(YesRadio);
      else if (NoRadio->Visible() && NoRadio->Checked())
        SetActiveControl(NoRadio);
      else
        SetActiveControl(NextButton);
      break;
    default:
      SetActiveControl(NextButton);
      break;
  }
  forms::ReportEvent("page", {{"page", page.Name}});
}

void TWizardForm::FormCloseQuery(TObject*, bool& canClose) {
  if (InternalClose || !MainForm) {
    canClose = true;
    return;
  }
  // Cancel, Esc, the close box and "否(&N)" on the license page all come here: the background
  // window asks whether to leave (before the installation) and the wizard goes only with it.
  InternalClose = true;
  try {
    MainForm->Close();
  } catch (...) {
    InternalClose = false;
    throw;
  }
  InternalClose = false;
  canClose = MainForm && MainForm->Closing;
}
