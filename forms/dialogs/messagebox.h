// MessageBoxA: the Win32 message box with its button sets, icons and default buttons, the
// Chinese button texts of a Chinese Windows, owner window and modality. A listener of the
// form library's hooks may answer a box before it shows and hears how each box was answered.
#pragma once

#include <string>

#include "forms/dialogs/messageboxflags.h"

class QWidget;

namespace forms {

// Shows a modal message box above `owner` (nullptr: no owner) and returns the button
// pressed (IDOK ... IDNO). Escape and the close box answer IDCANCEL when the box has a
// Cancel button and IDOK for a box with only OK; otherwise they do nothing.
int MessageBoxA(QWidget* owner, const std::string& text, const std::string& caption,
                unsigned flags);

// While one lives, the next message box is recorded with this message kind ("mkStop").
class TMessageKindScope {
 public:
  explicit TMessageKindScope(const char* kind);
  ~TMessageKindScope();
  TMessageKindScope(const TMessageKindScope&) = delete;
  TMessageKindScope& operator=(const TMessageKindScope&) = delete;

 private:
  const char* previous_;
};

}  // namespace forms
