// The window of a message box: icon, text and a row of buttons in Windows' order.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QPushButton;

namespace forms {

class TMessageBoxDialog : public QDialog {
 public:
  TMessageBoxDialog(QWidget* owner, const std::string& text, const std::string& caption,
                    unsigned flags);
  // The button with this result (nullptr when the box has none).
  QPushButton* Button(int id) const;
  // Ends the box with its declining answer, when the program must stop waiting: Cancel,
  // else Abort, else No, else OK.
  void Decline();

 protected:
  void reject() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::vector<std::pair<int, QPushButton*>> buttons_;
  int escapeResult_ = 0;
};

}  // namespace forms
