// TControl and TWinControl: what every control of the form library has (name, bounds,
// visibility, font, colour, click event, automation hooks), mixed into a Qt widget class.
// TWinControlOf<QtWidget> makes a Qt widget a windowed control with key events.
#pragma once

#include <QKeyEvent>
#include <QWidget>
#include <string>

#include "forms/core/types.h"
#include "forms/graphics/color.h"
#include "forms/graphics/font.h"

namespace forms {

class TControl : public TObject {
 public:
  explicit TControl(QWidget* self);
  ~TControl() override = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  QWidget* Widget() const { return self_; }
  // The name automation and the system's code know the control by ("NextButton").
  std::string Name() const;
  void SetName(const std::string& name);

  int Left() const { return self_->x(); }
  int Top() const { return self_->y(); }
  int Width() const { return self_->width(); }
  int Height() const { return self_->height(); }
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
  virtual int ClientWidth() const { return self_->width(); }
  virtual int ClientHeight() const { return self_->height(); }

  // Visible is the control's own flag; Showing also needs every parent visible.
  bool Visible() const { return !self_->isHidden(); }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Showing() const { return self_->isVisible(); }
  bool Enabled() const { return self_->isEnabled(); }
  void SetEnabled(bool enabled) { self_->setEnabled(enabled); }

  const TFont& Font() const { return font_; }
  virtual void SetFont(const TFont& font);
  TColor Color() const { return color_; }
  virtual void SetColor(TColor color);

  void Invalidate() { self_->update(); }
  void Update() { self_->repaint(); }
  void Repaint() { self_->repaint(); }

  TPoint ClientToScreen(TPoint p) const;

  // Raises OnClick (the library's own controls call it when the user clicks).
  virtual void Click();
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

  // Automation: carry out a script command on the control as if the user did it. Each
  // answers false when the control has no such action.
  virtual bool AutomationClick();
  virtual bool AutomationSetText(const std::string& text);
  virtual bool AutomationCheck(bool checked);
  virtual bool AutomationSelect(const std::string& item);
  // The text the user sees in the control (code page 936), for the script's read command.
  virtual bool AutomationRead(std::string& text) const;

 protected:
  void ApplyColors();

  QWidget* self_;
  TFont font_;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
};

// A control with a window of its own: it can take the focus and sees keys.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  void SetFocus() { self_->setFocus(Qt::OtherFocusReason); }
  bool Focused() const { return self_->hasFocus(); }
  bool CanFocus() const;
  bool TabStop() const { return self_->focusPolicy() & Qt::TabFocus; }
  void SetTabStop(bool on);

  TKeyEvent OnKeyDown;

  // Enter in a form presses the focused button, else its default button; Esc presses its
  // cancel button. Buttons say which they are.
  virtual bool IsButton() const { return false; }
  virtual bool IsDefaultButton() const { return false; }
  virtual bool IsCancelButton() const { return false; }

 protected:
  // Offers a key to OnKeyDown; true when the handler swallowed it.
  bool DoKeyDown(QKeyEvent* e);
};

// The windowed control made of a Qt widget class.
template <class QtWidget>
class TWinControlOf : public QtWidget, public TWinControl {
 public:
  explicit TWinControlOf(QWidget* parent) : QtWidget(parent), TWinControl(this) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (DoKeyDown(e)) return;
    QtWidget::keyPressEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QtWidget::mouseDoubleClickEvent(e);
    if (OnDblClick) OnDblClick(this);
  }
};

// The parent widget of a control placed on `parent` (a form, a panel or a notebook page).
inline QWidget* ParentWidget(TControl* parent) {
  return parent ? parent->Widget() : nullptr;
}

}  // namespace forms
