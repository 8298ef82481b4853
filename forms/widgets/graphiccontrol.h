// TGraphicControl: a control that paints itself on a canvas and takes no focus (labels,
// paint boxes, bevels and the program's own gauge derive from it).
#pragma once

#include <QWidget>

#include "forms/core/control.h"
#include "forms/graphics/canvas.h"

namespace forms {

class TGraphicControl : public QWidget, public TControl {
 public:
  explicit TGraphicControl(TControl* parent);

  // The canvas; it draws only while Paint runs.
  TCanvas& Canvas() { return canvas_; }

 protected:
  // Draws the control on Canvas(); the default draws nothing.
  virtual void Paint();
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TCanvas canvas_;
  bool pressed_ = false;
};

}  // namespace forms
