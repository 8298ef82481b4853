// Ending every wait for the user at once (a stop signal): a message box takes its declining
// answer, a modal form the modal result cancel.
#include <gtest/gtest.h>

#include <QTimer>

#include "forms/app/application.h"
#include "forms/core/form.h"
#include "forms/dialogs/messagebox.h"
#include "testsupport/golden.h"

namespace {

using namespace forms;

TEST(EndModalWaits, EachBoxTakesItsDecliningAnswer) {
  EnsureTestApplication();
  struct Case {
    unsigned flags;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},  // not the default button
      {MB_YESNOCANCEL, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON1, IDNO},
      {MB_RETRYCANCEL, IDCANCEL},
  };
  for (const Case& c : cases) {
    QTimer::singleShot(0, [] { Application->EndModalWaits(); });
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.flags), c.answer) << c.flags;
  }
}

TEST(EndModalWaits, AModalFormIsCancelled) {
  EnsureTestApplication();
  auto* form = new TForm(nullptr);
  QTimer::singleShot(0, [] { Application->EndModalWaits(); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  form->Free();
}

}  // namespace
