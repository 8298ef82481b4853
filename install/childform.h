// TSetupChildForm: the base of the windows above the background window (the wizard and the
// progress window): owned by the background window, sharing its palette, and able to stay
// hidden when the background window brings its children back.
#pragma once

#include "forms/core/form.h"

// The background window's private step message (both parameters 0): the setup child windows
// post it when they hand over to the next step.
constexpr forms::UINT WM_STARTNEXTSTEP = 0x133C;

class TSetupChildForm : public forms::TForm {
 public:
  explicit TSetupChildForm(forms::TApplication* owner);

  // The owner window becomes the background window (the application's main form).
  void CreateParams(forms::TCreateParams& params) override;

  // The background window's palette; 0 when it paints a plain colour or does not exist.
  forms::HPALETTE Palette() const;
  forms::HPALETTE GetPalette() const override { return Palette(); }

  // Set: the window stays hidden when the background window shows its children again.
  bool KeepHidden = false;
};

// The background window: the application's main form, or nullptr when there is none (or
// when the form asking is itself the main form).
forms::TForm* BackgroundWindow(const forms::TForm* asking);
