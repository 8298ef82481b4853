// TInstallForm: the progress window of the installation. It shows a status text, the file
// being written and a progress gauge, owns the undo log of the run, refuses to close until
// the installation has finished (a close asks whether to leave setup) and runs the install
// sequence.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/msgbox.h"
#include "controls/newgauge.h"
#include "controls/newpathlabel.h"
#include "forms/widgets/button.h"
#include "forms/widgets/label.h"
#include "install/childform.h"
#include "install/installrun.h"
#include "setup/setupdata.h"
#include "undo/journal.h"
#include "undo/undolog.h"

class TInstallForm : public TSetupChildForm {
 public:
  // Makes the window and its controls and sets the program-wide InstallForm reference;
  // OnCreate (FormCreate) runs when the application creates the form.
  explicit TInstallForm(forms::TApplication* owner);
  ~TInstallForm() override;

  forms::TLabel* StatusLabel;
  TNewPathLabel* FilenameLabel;
  TNewGauge* ProgressGauge;
  forms::TButton* CancelButton;

  // The installation succeeded; set just before the window closes itself. Until then every
  // attempt to close the window is refused.
  bool InstallFinished = false;
  // The user confirmed leaving setup; CheckForCancel raises the silent abort then.
  bool CancelRequested = false;
  // Every change of this installation, oldest first.
  TUndoChanges UndoLog;
  // The state of the install sequence that its steps share.
  TInstallRun Run;
  // The machine's crash journal of this installation while it runs (after UndoLog, which it
  // follows: it goes first).
  TUndoJournal Journal;
  // The failure handling has begun: a stop signal is ignored from now on, so that a rollback
  // is never cut short.
  bool RollingBack = false;

  // Runs the whole installation (install/sequence.cpp). Returns normally in both outcomes:
  // after success the window is closed and the step message is posted to the background
  // window; after a failure or a cancel everything recorded is rolled back and the
  // application is told to terminate.
  void RunInstallSequence();

  // StatusLabel := text, repainted at once; the transcript gets a status event.
  void ShowStatus(const std::string& text);
  // FilenameLabel := path (shortened when painted), repainted at once (see PaintProgress).
  void ShowFilename(const std::string& path);

  // Progress in units: one per byte of compressed file data, 1000 per icon, 1000 for the
  // INI step and 1000 for the registry step. The maximum is computed when the form is
  // created; progress stays within 0 and the maximum.
  std::int64_t ProgressMax() const { return progressMax_; }
  std::int64_t Progress() const { return progress_; }
  // The gauge rule: sets the progress (clamped) and repaints the gauge at once (see
  // PaintProgress) when what it shows changes.
  void SetProgress(std::int64_t units);
  // Advances the progress by n units (the gauge rule of every step).
  void AdvanceProgress(std::int64_t n) { SetProgress(progress_ + n); }
  // Shows the file name and the gauge as they are now (before a prompt covers the window).
  void FlushProgressPaint();
  // The least time between two paintings of the file name and the gauge (a frame, 16 ms).
  void SetProgressFrame(std::chrono::milliseconds frame) { progressFrame_ = frame; }

 private:
  void FormCreate();
  void FormDestroy();
  void FormCloseQuery(bool& canClose);
  void CancelButtonClick();
  void CentreOnBackgroundWindow();
  // Shows the file name and the gauge position at once, unless they were painted less than
  // a frame ago: then they are shown with the next change after the frame, the next status
  // or FlushProgressPaint. A run of small files changes both hundreds of times a second;
  // painting each change would cost more than writing the files, and no one sees more than
  // one change a frame.
  void PaintProgress();
  std::chrono::milliseconds progressFrame_{16};
  // None until the first painting: the first change shows at once, whatever the clock's
  // epoch (the steady clock counts from the host's boot).
  std::optional<std::chrono::steady_clock::time_point> lastProgressPaint_;
  bool progressPaintPending_ = false;
  std::string shownFilename_;
  int shownProgress_ = 0;
  std::int64_t progressMax_ = 0;
  std::int64_t progress_ = 0;
  std::int64_t gaugeScale_ = 1;  // units per gauge step; above 1 only past the gauge's range
};

// The progress window while it exists (the steps reach it through this reference).
extern TInstallForm* InstallForm;

// The progress window for the steps; raises Exception when there is none (a step run
// outside an installation).
TInstallForm& CurrentInstallForm();

// ShowMessageBox for a question asked during the installation: the progress window first
// paints the file name and the gauge as they stand, so that the box never stands over the
// previous file and a stale gauge.
int ShowInstallPrompt(const std::string& text, const std::string& caption, TMessageKind kind,
                      unsigned flags);

// The gauge maximum of the setup data: 1000 per icon entry, the compressed sizes of all
// files, 1000 when there are INI entries, 1000 when there are registry entries. Summed in 64
// bits; a (damaged) negative size counts as 0.
std::int64_t InstallProgressMax(const TSetupData& data);

// Creates the progress window, owned by the application (not shown yet).
TInstallForm* CreateInstallForm();
