// TMainForm: the full-screen background window. It paints the gradient and the product
// title, owns the setup child windows and drives the visible life of setup through its step
// message: the wizard, the installation, the wizard's last pages, the end.
#pragma once

#include <memory>
#include <string>
#include "forms/core/form.h"
#include "install/childform.h"
#include "ui/gradient.h"

class TStepWizard;
class QContextMenuEvent;

constexpr forms::UINT WM_SYSCOMMAND = 0x0112;
constexpr forms::WPARAM kAboutCommand = 9999;

class TMainForm : public forms::TForm {
 public:
  explicit TMainForm(forms::TApplication* owner);
  ~TMainForm() override;

  // The gradient's logical palette; 0 with a solid background and after FormDestroy.
  forms::HPALETTE Palette() const { return palette_.Handle(); }
  forms::HPALETTE GetPalette() const override { return Palette(); }
  // What the window paints (from the setup header).
  TBackgroundPicture Picture() const;

  int CurStep = 0;  // 0 before the wizard, 1 wizard, 2 installation, 3 last pages, 4 closing
  bool Closing = false;
  bool Minimized = false;
  bool RunningPrograms = false;

  TStepWizard* Wizard() const { return wizard_.get(); }
  TSetupChildForm* InstallForm() const { return installForm_; }

  // Shows every setup child window owned by this window when wanted (and the child is not
  // KeepHidden), hides it otherwise.
  void ShowChildWindows(bool wanted);
  // The system menu: the About entry (offered in the context menu and on Alt+Space).
  void ShowSystemMenu(int x, int y);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void FormActivate();
  void FormCloseQuery(bool& canClose);
  void FormKeyDown(unsigned short& key, forms::TShiftState shift);
  void FormPaint();
  void FormDestroy();
  void StepMessage();
  void FinishStep();
  void StartStep();
  void RunPrograms();
  void OpenReadme();
  // A step whose form is missing: noted in the transcript, the sequence ends.
  void EndSequence(const std::string& missingStep);

  forms::TOwnedPalette palette_;
  std::unique_ptr<TStepWizard> wizard_;
  TSetupChildForm* installForm_ = nullptr;
  bool installed_ = false;
};

// The background window while it exists.
extern TMainForm* MainForm;
// The step sequence has been started (by the first activation).
extern bool StepsStarted;
