// The wizard as the background window's step sequence drives it (TStepWizard), and the
// registration that makes the background window create it.
#pragma once

#include "ui/stepforms.h"
#include "ui/wizard.h"

class TWizardStep : public TStepWizard {
 public:
  // Creates the wizard, owned by the application (not shown yet).
  TWizardStep();

  TSetupChildForm& Form() override { return *wizard_; }
  TWizardForm& Wizard() { return *wizard_; }
  std::string DirText() const override { return wizard_->DirEdit->Text(); }
  std::string GroupText() const override { return wizard_->GroupEdit->Text(); }
  bool NoIconsChecked() const override { return wizard_->NoIconsCheck->Checked(); }
  bool RestartYesChecked() const override { return wizard_->YesRadio->Checked(); }
  bool ShowReadmeChecked() const override { return wizard_->ShowReadmeCheck->Checked(); }
  void OfferRestart(const std::string& finishedText) override;
  void OfferReadme() override;
  void GoToLastPages(bool infoAfter) override;

 private:
  TWizardForm* wizard_;
};

// Fills StepForms().CreateWizard with the wizard.
void RegisterWizardStep();
