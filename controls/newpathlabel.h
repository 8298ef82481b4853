// TNewPathLabel: a label that shows a file path shortened with "..." to fit its width.
#pragma once

#include <string>

#include "forms/widgets/label.h"

class TNewPathLabel : public forms::TLabel {
 public:
  // A new path label keeps its size and shows "&" literally.
  explicit TNewPathLabel(forms::TControl* parent);

  // The caption as it is painted: the full path shortened to the label's width in its font.
  std::string DisplayText() const;

 protected:
  void Paint() override;
};
