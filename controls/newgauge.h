// TNewGauge: the progress bar of the installation window, a sunken frame around a bar with
// the percentage written across it in inverse colours.
#pragma once

#include <string>

#include "common/exception.h"
#include "forms/widgets/graphiccontrol.h"

// A property was given a value it cannot take.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class TNewGauge : public forms::TGraphicControl {
 public:
  explicit TNewGauge(forms::TControl* parent);

  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  int Progress() const { return progress_; }
  bool ShowText() const { return showText_; }
  forms::TColor ForeColor() const { return foreColor_; }
  forms::TColor BackColor() const { return backColor_; }

  // Raises EInvalidOperation when v > MaxValue; moves Progress up to v when below.
  void SetMinValue(int v);
  // Raises EInvalidOperation when v < MinValue; moves Progress down to v when above.
  void SetMaxValue(int v);
  // Stores v clamped to MinValue .. MaxValue.
  void SetProgress(int v);
  void SetShowText(bool on);
  void SetForeColor(forms::TColor color);
  void SetBackColor(forms::TColor color);

  // The text the gauge shows, such as "37 %"; "?" when it cannot be computed.
  std::string PercentText() const;
  // The width of the filled part of a bar `width` pixels wide.
  int FilledWidth(int width) const;

 protected:
  void Paint() override;

 private:
  int minValue_ = 0;
  int maxValue_ = 100;
  int progress_ = 0;
  bool showText_ = true;
  forms::TColor foreColor_ = forms::clNavy;
  forms::TColor backColor_ = forms::clWhite;
};
