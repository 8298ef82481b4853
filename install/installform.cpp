// The progress window: its layout, creation (caption, centring, gauge maximum, undo log),
// the close query with the leave-setup question, and the status, file name and gauge
// updates of the steps.
#include "install/installform.h"

#include <algorithm>
#include <climits>

#include "common/exception.h"
#include "forms/app/application.h"
#include "forms/core/hooks.h"
#include "install/enginemessages.h"
#include "install/leavesetup.h"
#include "setup/state.h"

// Builds the progress window and turns the steps' progress into what it shows. The constructor
// lays out the controls and hooks up the handlers; FormCreate later reads the setup data, so that
// must be loaded before the form is created. Steps report a file name or units, which are stored
// first and painted through PaintProgress at a limited rate, while a new status also pushes out
// any painting held back. Closing before the installation has finished only sets CancelRequested,
// and the running steps act on it at their next cancel check.
TInstallForm* InstallForm = nullptr;

namespace {

constexpr std::int64_t kUnitsPerIcon = 1000;
constexpr std::int64_t kUnitsPerSettingsStep = 1000;

}  // namespace

TInstallForm::TInstallForm(forms::TApplication* owner) : TSetupChildForm(owner) {
  InstallForm = this;
  SetName("InstallForm");
  SetFont(forms::TFont());  // "宋体", GB2312, height -12
  SetBorderStyle(forms::bsDialog);
  SetPosition(forms::poDefault);
  SetClientWidth(313);
  SetClientHeight(113);

  StatusLabel = new forms::TLabel(this);
  StatusLabel->SetName("StatusLabel");
  StatusLabel->SetBounds(8, 8, 297, 16);
  StatusLabel->SetAutoSize(false);
  StatusLabel->SetShowAccelChar(false);

  FilenameLabel = new TNewPathLabel(this);
  FilenameLabel->SetName("FilenameLabel");
  FilenameLabel->SetBounds(8, 24, 297, 16);

  ProgressGauge = new TNewGauge(this);
  ProgressGauge->SetName("ProgressGauge");
  ProgressGauge->SetBounds(8, 50, 297, 21);
  forms::TFont gaugeFont;
  gaugeFont.Name = "MS Sans Serif";
  gaugeFont.Height = -11;
  gaugeFont.Style = forms::fsBold;
  gaugeFont.Color = forms::clBlack;
  gaugeFont.Charset = forms::DEFAULT_CHARSET;
  ProgressGauge->SetFont(gaugeFont);

  CancelButton = new forms::TButton(this);
  CancelButton->SetName("CancelButton");
  CancelButton->SetBounds(120, 81, 73, 23);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(forms::mrCancel);
  CancelButton->OnClick = [this](forms::TObject*) { CancelButtonClick(); };

  OnCreate = [this](forms::TObject*) { FormCreate(); };
  OnDestroy = [this](forms::TObject*) { FormDestroy(); };
  OnCloseQuery = [this](forms::TObject*, bool& canClose) { FormCloseQuery(canClose); };
}

TInstallForm::~TInstallForm() {
  // Clears the reference only if it still points here, so destroying an older form does not cut
  // off a newer one.
  if (InstallForm == this) InstallForm = nullptr;
}

void TInstallForm::FormCreate() {
  const TSetupState& state = SetupState();
  SetCaption(EngineMessage(msgInstallCaption));
  CentreOnBackgroundWindow();
  CancelButton->SetCaption(EngineMessage(msgInstallCancel));

  // The gauge counts in ints; a larger total is shown in steps of several units.
  progressMax_ = InstallProgressMax(state);
  // Rounds the division up, so the scaled maximum always fits an int: 3,000,000,000 units give a
  // scale of 2 and a gauge maximum of 1,500,000,000. An empty total of 0 still gives 1, which
  // keeps the later divisions by the scale valid.
  gaugeScale_ = std::max<std::int64_t>(1, (progressMax_ + INT_MAX - 1) / INT_MAX);
  ProgressGauge->SetMaxValue(static_cast<int>(progressMax_ / gaugeScale_));

  UndoLog.AppName = state.SetupHeader.ProductName;
  UndoLog.AdminInstall = state.AdminRights;
}

void TInstallForm::FormDestroy() {
  UndoLog.Clear();
}

void TInstallForm::CentreOnBackgroundWindow() {
  const forms::TForm* background = BackgroundWindow(this);
  if (!background) return;
  const forms::TRect r = background->ClientRect();
  // Integer divisions truncate toward zero, as the window's own arithmetic does.
  const int left = (r.Left + r.Right) / 2 - Width() / 2;
  const int top = (r.Top + r.Bottom) / 2 - Height() / 2;
  // A window larger than the background's client area would get a negative corner; it is held at 0
  // so that the caption stays reachable.
  SetBounds(std::max(0, left), std::max(0, top), Width(), Height());
}

void TInstallForm::FormCloseQuery(bool& canClose) {
  if (InstallFinished) {
    canClose = true;
    return;
  }
  canClose = false;
  // The close stays refused even after a yes: the window must outlive the steps still using it, so
  // the answer is only noted. A no leaves an earlier yes in place.
  if (AskLeaveSetup()) CancelRequested = true;
}

void TInstallForm::CancelButtonClick() {
  Close();  // FormCloseQuery decides
}

void TInstallForm::ShowStatus(const std::string& text) {
  StatusLabel->SetCaption(text);
  StatusLabel->Repaint();
  // A name or gauge position held back by the frame limit belongs to the work before this status,
  // so it is painted now rather than left stale.
  if (progressPaintPending_) FlushProgressPaint();
  forms::ReportEvent("status", {{"text", text}});
}

void TInstallForm::ShowFilename(const std::string& path) {
  shownFilename_ = path;
  PaintProgress();
}

void TInstallForm::SetProgress(std::int64_t units) {
  // Until FormCreate has set the maximum it is 0, so any value given here becomes 0.
  progress_ = std::clamp<std::int64_t>(units, 0, progressMax_);
  // Rounds down: at a scale of 2, 5 units show as gauge step 2.
  shownProgress_ = static_cast<int>(progress_ / gaugeScale_);
  PaintProgress();
  forms::ReportProgress(shownProgress_);  // for wait-progress
}

void TInstallForm::PaintProgress() {
  const auto now = std::chrono::steady_clock::now();
  // No timer paints the held-back change later; it waits for another call, so the flag records
  // that one is due.
  if (lastProgressPaint_ && now - *lastProgressPaint_ < progressFrame_) {
    progressPaintPending_ = true;
    return;
  }
  lastProgressPaint_ = now;
  FlushProgressPaint();
}

// Leaves lastProgressPaint_ alone, so a direct call does not delay the next painting by a frame.
// Comparing with what the controls hold skips repaints that would change nothing.
void TInstallForm::FlushProgressPaint() {
  progressPaintPending_ = false;
  if (FilenameLabel->Caption() != shownFilename_) {
    FilenameLabel->SetCaption(shownFilename_);
    FilenameLabel->Repaint();
  }
  if (ProgressGauge->Progress() != shownProgress_) {
    ProgressGauge->SetProgress(shownProgress_);
    ProgressGauge->Repaint();
  }
}

TInstallForm& CurrentInstallForm() {
  if (!InstallForm) throw Exception("The installation has no progress window");
  return *InstallForm;
}

// Must count the same units as the steps advance by, or the gauge stops short or fills early. Two
// icons, files of 5000 and -1 bytes and some INI entries give 2000 + 5000 + 0 + 1000 = 8000.
std::int64_t InstallProgressMax(const TSetupData& data) {
  std::int64_t units = kUnitsPerIcon * static_cast<std::int64_t>(data.IconEntries.size());
  for (const auto& file : data.FileEntries)
    units += std::max<std::int64_t>(0, file->CompressedSize);
  if (!data.IniEntries.empty()) units += kUnitsPerSettingsStep;
  if (!data.RegEntries.empty()) units += kUnitsPerSettingsStep;
  return units;
}

TInstallForm* CreateInstallForm() {
  return forms::Application->CreateForm<TInstallForm>();
}
