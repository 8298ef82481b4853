// The background window: creation, painting, closing, keys, minimising and the step
// sequence with its hand-overs to the wizard and the progress window.
#include "ui/mainform.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>

#include "common/msgbox.h"
#include "forms/app/application.h"
#include "forms/core/hooks.h"
#include "forms/core/keys.h"
#include "install/leavesetup.h"
#include "platform/shell32/shellexec.h"
#include "setup/state.h"
#include "ui/about.h"
#include "ui/messages.h"
#include "ui/placeholders.h"
#include "ui/runlist.h"
#include "ui/stepforms.h"

using namespace forms;

// Drives setup as a sequence counted by CurStep: each WM_STARTNEXTSTEP message stores the results
// of the step being left, advances the counter and starts the next step. The first activation
// performs the first message. The wizard and the progress window come from the factories in
// StepForms, and what the user chose goes into the shared SetupState. This pointer lets child
// windows find their owner and palette, and it is cleared when the form is destroyed.
TMainForm* MainForm = nullptr;
bool StepsStarted = false;

TMainForm::TMainForm(TApplication* owner) : TForm(owner) {
  MainForm = this;
  const TSetupState& state = SetupState();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  SetBorderStyle(bsSizeable);
  SetBounds(0, 0, screen.width(), screen.height());
  SetWindowState(wsMaximized);
  SetCaption(FormatMessageText(UiMessage(msgMainCaption), {state.SetupHeader.ProductName}));
  // Without a gradient the palette stays empty; Palette() is then 0 and activating the application
  // causes no repaint.
  if ((state.SetupHeader.Options & hoSolidBackground) == 0)
    palette_.Reset(
        CreateGradientPalette(ColorToRGB(static_cast<TColor>(state.SetupHeader.BackColor))));

  OnActivate = [this](TObject*) { FormActivate(); };
  OnCloseQuery = [this](TObject*, bool& canClose) { FormCloseQuery(canClose); };
  OnClose = [this](TObject*, TCloseAction&) { Closing = true; };
  OnKeyDown = [this](TObject*, unsigned short& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnPaint = [this](TObject*) { FormPaint(); };
  OnResize = [this](TObject*) { Invalidate(); };
  OnDestroy = [this](TObject*) { FormDestroy(); };
  SetMessageHandler(WM_STARTNEXTSTEP, [this](TMessage&) { StepMessage(); });
  SetMessageHandler(WM_SYSCOMMAND, [this](TMessage& m) {
    // RunPrograms lets messages through while it waits, so the About command must be ignored
    // during that time.
    if (m.WParam == kAboutCommand && !RunningPrograms) ShowAboutBox();
  });
  // These application handlers capture this form, so FormDestroy has to remove them before the
  // form goes away.
  owner->OnActivate = [this](TObject*) {
    if (Palette()) Invalidate();
  };
  owner->OnMinimize = [this](TObject*) {
    Minimized = true;
    ShowChildWindows(false);
  };
  owner->OnRestore = [this](TObject*) {
    Minimized = false;
    ShowChildWindows(true);
  };
}

TMainForm::~TMainForm() {
  FormDestroy();
  if (MainForm == this) MainForm = nullptr;
}

// Runs from OnDestroy and again from the destructor, so every action here must bear repeating.
void TMainForm::FormDestroy() {
  if (Application) {
    Application->OnActivate = nullptr;
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
  }
  palette_.Reset();
}

TBackgroundPicture TMainForm::Picture() const {
  const TSetupDataHeader& header = SetupState().SetupHeader;
  TBackgroundPicture picture;
  picture.BackColor = static_cast<TColor>(header.BackColor);
  picture.Solid = (header.Options & hoSolidBackground) != 0;
  picture.Title = header.ProductTitle;
  picture.CornerText = header.CornerText;
  return picture;
}

void TMainForm::FormPaint() {
  PaintBackground(Canvas(), ClientWidth(), ClientHeight(), Picture());
}

void TMainForm::FormActivate() {
  if (StepsStarted) return;
  // Marked first, so that an activation while the first step starts cannot start it again.
  StepsStarted = true;
  CurStep = 0;
  Perform(WM_STARTNEXTSTEP);
}

// The order of the tests matters. Running programs block closing altogether, and during the
// installation the request is passed to the progress window. From step 3 on closing is free, which
// the final Close calls rely on; before that the user is asked.
void TMainForm::FormCloseQuery(bool& canClose) {
  if (RunningPrograms) {
    canClose = false;
  } else if (CurStep == 2 && installForm_) {
    canClose = false;
    installForm_->Close();  // its own close query asks whether to cancel
  } else if (CurStep >= 3) {
    canClose = true;
  } else {
    canClose = AskLeaveSetup();
  }
}

void TMainForm::FormKeyDown(unsigned short& key, TShiftState shift) {
  if (key == VK_SPACE && (shift & ssAlt) != 0) ShowSystemMenu(0, 0);
  // Every key is consumed here; the first visible window owned by this one is then brought to the
  // front.
  key = 0;
  for (TForm* form : Application->AllForms()) {
    if (form != this && form->OwnerWindow() == this && form->isVisible()) {
      form->BringToFront();
      break;
    }
  }
}

void TMainForm::ShowChildWindows(bool wanted) {
  for (TForm* form : Application->AllForms()) {
    auto* child = dynamic_cast<TSetupChildForm*>(form);
    if (!child || child->OwnerWindow() != this) continue;
    // Minimized takes part in the decision, so the minimise and restore handlers must set it
    // before calling this method.
    const bool show = wanted && !Minimized && isVisible() && !child->KeepHidden;
    if (show != child->isVisible()) show ? child->Show() : child->Hide();
  }
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
  ShowSystemMenu(event->x(), event->y());
}

void TMainForm::ShowSystemMenu(int x, int y) {
  // Sent as a message and not called directly, so that the handler's RunningPrograms test applies.
  if (PopUpSystemMenu(this, x, y)) Perform(WM_SYSCOMMAND, kAboutCommand);
}

// FinishStep must see the old step number and StartStep the new one. The first message finds 0,
// finishes nothing and starts step 1.
void TMainForm::StepMessage() {
  FinishStep();
  ++CurStep;
  StartStep();
}

void TMainForm::FinishStep() {
  TSetupState& state = SetupState();
  switch (CurStep) {
    case 1:
      state.InstallDir = wizard_->DirText();
      state.GroupName = wizard_->GroupText();
      state.NoIconsChosen = wizard_->NoIconsChecked();
      break;
    case 2:
      installed_ = true;
      // Complete from here on, also when the finished page is closed by its close box
      // instead of Finish.
      state.InstallationCompleted = true;
      if (installForm_) installForm_->Free();
      // Cleared at once, because FormCloseQuery and InstallForm() would otherwise hand out a
      // released form.
      installForm_ = nullptr;
      RunPrograms();
      break;
    case 3:
      // Mirrors StartStep, which offers either the restart choice or the readme, with the restart
      // going first.
      if (state.NeedRestart)
        state.RestartChosen = wizard_->RestartYesChecked();
      else if (!state.ReadmeFile.empty() && wizard_->ShowReadmeChecked())
        OpenReadme();
      break;
    default:
      break;
  }
}

void TMainForm::StartStep() {
  TSetupState& state = SetupState();
  TStepForms& steps = StepForms();
  switch (CurStep) {
    case 1:
      Application->Restore();
      if (!steps.CreateWizard) return EndSequence("the wizard");
      wizard_.reset(steps.CreateWizard(*this));
      wizard_->Form().Show();
      break;
    case 2:
      Application->Restore();
      Update();
      if (!steps.CreateInstallForm || !steps.RunInstallSequence)
        return EndSequence("the installation");
      // Stored before the sequence runs, so that a close request arriving meanwhile reaches the
      // progress window.
      installForm_ = steps.CreateInstallForm(*this);
      installForm_->Show();
      steps.RunInstallSequence(*installForm_);
      break;
    case 3: {
      Application->Restore();
      Update();
      if (state.NeedRestart) {
        wizard_->OfferRestart(FillPlaceholders(UiMessage(msgFinishedRestart)));
      } else {
        state.ReadmeFile = FindReadmeFile(state);
        if (!state.ReadmeFile.empty()) wizard_->OfferReadme();
      }
      wizard_->GoToLastPages(!state.InfoAfterText.empty());
      // Must be cleared before the wizard is shown, or the next ShowChildWindows call would hide
      // it again.
      wizard_->Form().KeepHidden = false;
      wizard_->Form().Show();
      break;
    }
    case 4:
      state.InstallationCompleted = installed_;
      Close();
      break;
    default:
      break;
  }
}

void TMainForm::EndSequence(const std::string& missingStep) {
  forms::ReportEvent(
      "note",
      {{"text", missingStep + " is not available in this build: setup ends without installing"}});
  // Step 4 makes FormCloseQuery agree without asking the user.
  CurStep = 4;
  Close();
}

void TMainForm::RunPrograms() {
  const TSetupState& state = SetupState();
  if (state.RunEntries.empty()) return;
  RunningPrograms = true;
  try {
    RunEntryPrograms(state);
  } catch (...) {
    // Reset on an exception too; a flag left set would keep the window from ever closing.
    RunningPrograms = false;
    throw;
  }
  RunningPrograms = false;
  Application->BringToFront();
}

void TMainForm::OpenReadme() {
  // Owned by this window (the form stands for its window handle), no verb, no parameters,
  // no directory.
  const win::HINSTANCE result =
      win::ShellExecuteA(reinterpret_cast<win::HWND>(this), nullptr,
                         SetupState().ReadmeFile.c_str(), nullptr, nullptr, win::SW_SHOW);
  if (result < 32) ShowMessageBox(UiMessage(msgReadmeError), "", mkStop, MB_OK);
}
