// The setup child form: owner and palette taken from the background window, which is the
// application's main form (the child knows it only as a form, not by its class).
#include "install/childform.h"

#include "forms/app/application.h"

forms::TForm* BackgroundWindow(const forms::TForm* asking) {
  forms::TForm* main = forms::Application ? forms::Application->MainForm() : nullptr;
  return main == asking ? nullptr : main;
}

TSetupChildForm::TSetupChildForm(forms::TApplication* owner) : forms::TForm(owner) {}

void TSetupChildForm::CreateParams(forms::TCreateParams& params) {
  forms::TForm::CreateParams(params);
  if (forms::TForm* background = BackgroundWindow(this)) params.WndParent = background;
}

forms::HPALETTE TSetupChildForm::Palette() const {
  const forms::TForm* background = BackgroundWindow(this);
  return background ? background->GetPalette() : 0;
}
