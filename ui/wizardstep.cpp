// The wizard behind the background window's step sequence.
#include "ui/wizardstep.h"

#include "forms/app/application.h"

// Passes the step sequence's calls on to one TWizardForm; OfferRestart and OfferReadme belong
// before GoToLastPages, whose UpdatePage picks the focus by what is already visible.
TWizardStep::TWizardStep() : wizard_(forms::Application->CreateForm<TWizardForm>()) {}

void TWizardStep::OfferRestart(const std::string& finishedText) {
  wizard_->FinishedLabel->SetCaption(finishedText);
  wizard_->YesRadio->Show();
  wizard_->NoRadio->Show();
}

void TWizardStep::OfferReadme() {
  wizard_->ShowReadmeCheck->Show();
}

void TWizardStep::GoToLastPages(bool infoAfter) {
  // Set directly, without IsPageOmitted: infoAfter alone decides whether pgInfoAfter is shown.
  wizard_->CurrentPage = infoAfter ? pgInfoAfter : pgFinished;
  wizard_->UpdatePage();
}

void RegisterWizardStep() {
  StepForms().CreateWizard = [](TMainForm&) -> TStepWizard* { return new TWizardStep(); };
}
