// The setup child form: owner and palette taken from the background window.
#include "ui/childform.h"

#include "forms/app/application.h"
#include "ui/mainform.h"

TSetupChildForm::TSetupChildForm(forms::TApplication* owner) : forms::TForm(owner) {}

void TSetupChildForm::CreateParams(forms::TCreateParams& params) {
  forms::TForm::CreateParams(params);
  if (MainForm) params.WndParent = MainForm;
}

forms::HPALETTE TSetupChildForm::Palette() const {
  return MainForm ? MainForm->Palette() : 0;
}
