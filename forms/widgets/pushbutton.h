// Painting of a Windows push button, shared by the form library's TButton and the message
// box's buttons.
#pragma once

#include <QPushButton>
#include <string>

#include "forms/graphics/font.h"

class QPainter;

namespace forms {

struct TPushButtonLook {
  bool framed = false;  // the black frame of the button Enter presses
  bool down = false;
  bool enabled = true;
  bool focused = false;
};

// Paints a width x height button with a code page 936 caption ("&" marks an accelerator).
void PaintPushButton(QPainter& painter, int width, int height, const std::string& caption,
                     const TFont& font, const TPushButtonLook& look);

// Whether the button shows the black frame of the button Enter presses: the focused button,
// else the default button while no other push button of its window has the focus.
bool ShowsDefaultFrame(const QPushButton& button);
// Repaints every push button of the window: the black frame moves with the focus.
void RepaintPushButtons(QWidget* window);

// A plain push button (no form around it, as in a message box) painted as on Windows: the
// frame goes to the focused button, else to the default one.
class TPlainPushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace forms
