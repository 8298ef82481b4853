// TSetupChildForm: the base of the windows above the background window (the wizard and the
// progress window): owned by the background window, sharing its palette, and able to stay
// hidden when the background window brings its children back.
#pragma once

#include "forms/core/form.h"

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
