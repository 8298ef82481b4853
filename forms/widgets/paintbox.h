// TPaintBox: an area that the form paints in its OnPaint handler.
#pragma once

#include "forms/widgets/graphiccontrol.h"

namespace forms {

class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TControl* parent);
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

}  // namespace forms
