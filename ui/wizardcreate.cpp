// The wizard's creation: its picture, the three texts, its place over the background
// window, the button row and every text of its pages.
#include "common/msgbox.h"
#include "common/platformfunc.h"
#include "forms/app/application.h"
#include "setup/state.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/placeholders.h"
#include "ui/wizard.h"

using namespace forms;

void TWizardForm::FormCreate(TObject*) {
  const TSetupState& state = SetupState();
  WizardBitmap = std::make_unique<TBitmap>();
  WizardBitmap->LoadFromResourceName("WIZARDIMAGE");

  if (!state.LicenseText.empty()) LicenseMemo->SetText(state.LicenseText);
  if (!state.InfoBeforeText.empty()) InfoBeforeMemo->SetText(state.InfoBeforeText);
  if (!state.InfoAfterText.empty()) InfoAfterMemo->SetText(state.InfoAfterText);

  PlaceOnBackground();
  PlaceButtons();
  SetTexts();
  // The welcome page's caption from the start, so that the window is never shown untitled.
  SetCaption(UiMessage(msgWizardWelcomeCaption));
}

void TWizardForm::PlaceOnBackground() {
  if (!MainForm) return;
  // The background window's client area in screen coordinates; the wizard keeps its size.
  const TPoint topLeft = MainForm->ClientToScreen({0, 0});
  const int right = topLeft.X + MainForm->ClientWidth();
  const int bottom = topLeft.Y + MainForm->ClientHeight();
  int left = (topLeft.X + right) / 2 - Width() / 2;
  int top = (topLeft.Y + bottom) / 2 - Height() / 2;
  SetBounds(left < 0 ? 0 : left, top < 0 ? 0 : top, Width(), Height());
}

void TWizardForm::PlaceButtons() {
  // Widths and gaps follow the screen's pixels per inch, each rounded.
  const int b = MulDiv(75, kPixelsPerInch, 96);
  const int m = MulDiv(8, kPixelsPerInch, 96);
  const int g = MulDiv(10, kPixelsPerInch, 96);
  for (TButton* button : {BackButton, NextButton, CancelButton})
    button->SetWidth(b);
  CancelButton->SetLeft(ClientWidth() - m - b);
  NextButton->SetLeft(CancelButton->Left() - g - b);
  BackButton->SetLeft(NextButton->Left() - b);  // touches NextButton
}

void TWizardForm::SetTexts() {
  const TSetupState& state = SetupState();
  const bool newShell = HasNewShell();
  const unsigned options = state.SetupHeader.Options;
  LicenseLabel1->SetCaption(FillPlaceholders(UiMessage(msgLicenseLabel1)));
  LicenseLabel2->SetCaption(FillPlaceholders(UiMessage(msgLicenseLabel2)));
  InfoBeforeLabel->SetCaption(UiMessage(msgInfoLabel));
  InfoAfterLabel->SetCaption(UiMessage(msgInfoLabel));
  InfoBeforeClickLabel->SetCaption(UiMessage(msgInfoClickLabel));
  InfoAfterClickLabel->SetCaption(UiMessage(msgInfoClickLabel));
  DiskSpaceLabel->SetCaption(FillPlaceholders(UiMessage(msgDiskSpaceLabel)));
  NoIconsCheck->SetCaption(UiMessage(msgNoIconsCheck));

  // The short ready text when Back leads nowhere worth going: no directory page and no
  // group page.
  const bool nothingToReview =
      (options & hoNoDirPage) != 0 && (!state.IconsWanted || (options & hoNoGroupPage) != 0);
  ReadyLabel->SetCaption(
      FillPlaceholders(UiMessage(msgReadyLabel) + "\r\n\r\n" +
                       UiMessage(nothingToReview ? msgReadyClickShort : msgReadyClickLong)));

  std::string finished = UiMessage(msgFinishedLabel);
  if (state.IconsWanted) finished += UiMessage(msgFinishedIcons);
  FinishedLabel->SetCaption(FillPlaceholders(finished + "\r\n\r\n" + UiMessage(msgFinishedClick)));

  ShowReadmeCheck->SetCaption(UiMessage(msgShowReadmeCheck));
  YesRadio->SetCaption(UiMessage(msgYesRadio));
  NoRadio->SetCaption(UiMessage(msgNoRadio));
  SelectFolderLabel->SetCaption(FillPlaceholders(
      FormatMessageText(UiMessage(msgSelectFolderLabel),
                        {UiMessage(newShell ? msgFolderNewShell : msgFolderOldShell)})));
  IconsLabel->SetCaption(FormatMessageText(
      UiMessage(msgIconsLabel), {UiMessage(newShell ? msgIconsNewShell : msgIconsOldShell)}));
}

void TWizardForm::FormDestroy(TObject*) {
  WizardBitmap.reset();
}
