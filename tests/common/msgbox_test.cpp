/*
 * Checks the message box function from its arguments to the answer it returns, without a user. A
 * script supplies the answers, or the default button does when none is queued, and a temporary
 * transcript records each box so that its icon, caption and text can be compared afterwards. Other
 * tests show real forms and check what the box does to them while it is up and after it closes,
 * also when an exception leaves it. The last ones cover the text formatting.
 */
#include "common/msgbox.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "../forms/testutil.h"
#include "automation/driver.h"
#include "automation/testutil.h"
#include "common/exception.h"
#include "forms/app/application.h"
#include "forms/core/form.h"
#include "forms/dialogs/messageboxdialog.h"
#include "forms/graphics/qtext.h"

namespace {

class MsgBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  // Runs even after a failed assertion, so no script or unused answer reaches the next test.
  void TearDown() override { automation::StopScript(); }
};

TEST_F(MsgBoxTest, KindsGiveIconAndDefaultCaption) {
  automationtest::TTempTranscript transcript;
  automation::StartScript("");  // every box answered by its default button
  struct Case {
    TMessageKind kind;
    const char* name;
    const char* icon;
    const char* caption;
  } cases[] = {{mkInfo, "mkInfo", "information", "Information"},
               {mkQuestion, "mkQuestion", "question", "Confirm"},
               {mkExclamation, "mkExclamation", "exclamation", "Error"},
               {mkStop, "mkStop", "stop", "Error"}};
  // These four boxes are the first events in the transcript, in table order; the two shown after
  // the loop are events 4 and 5.
  for (const Case& c : cases) {
    EXPECT_EQ(ShowMessageBox("text", "", c.kind, MB_OK), IDOK);
    EXPECT_EQ(MessageKindCaption(c.kind), c.caption);
  }
  ShowMessageBox("text", "Explicit", mkStop, MB_OK);
  // A flag that already holds an icon bit is combined by a plain bitwise or.
  ShowMessageBox("text", "", mkQuestion, MB_OK | MB_ICONSTOP);
  auto boxes = transcript.Events("messagebox");
  ASSERT_EQ(boxes.size(), 6u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(boxes[i]["kind"], cases[i].name);
    EXPECT_EQ(boxes[i]["icon"], cases[i].icon);
    EXPECT_EQ(boxes[i]["caption"], cases[i].caption);
    EXPECT_EQ(boxes[i]["by"], "default");
  }
  EXPECT_EQ(boxes[4]["caption"], "Explicit");
  // The question icon is 0x20 and the stop icon 0x10; or-ed together they make 0x30, which is the
  // exclamation icon.
  EXPECT_EQ(boxes[5]["icon"], "exclamation");
}

TEST_F(MsgBoxTest, DefaultButtonWhenNoAnswerIsQueuedAndScriptedAnswerOnce) {
  automationtest::TTempTranscript transcript;
  automation::StartScript("answer yes\n");
  // The second button of a Yes/No box is No. The first box takes the one queued yes against that
  // default, the second finds the queue empty and gives No. The third box names no default button,
  // so its first one, Abort, answers.
  unsigned flags = MB_YESNO | MB_DEFBUTTON2;
  EXPECT_EQ(ShowMessageBox("a", "", mkQuestion, flags), IDYES);
  EXPECT_EQ(ShowMessageBox("b", "", mkQuestion, flags), IDNO);
  EXPECT_EQ(ShowMessageBox("c", "", mkExclamation, MB_ABORTRETRYIGNORE), IDABORT);
  auto boxes = transcript.Events("messagebox");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0]["by"], "script");
  EXPECT_EQ(boxes[1]["by"], "default");
  EXPECT_EQ(boxes[2]["buttons"], "abortretryignore");
}

// While the box is up every form is disabled; afterwards only those this call disabled are
// enabled again, stay-on-top forms are back in the topmost band, and the focus returns.
TEST_F(MsgBoxTest, FormsAreDisabledAndRestored) {
  auto* enabled = new forms::TForm(forms::Application);
  auto* disabled = new forms::TForm(forms::Application);
  auto* onTop = new forms::TForm(forms::Application);
  auto* hiddenOnTop = new forms::TForm(forms::Application);
  auto* neverShown = new forms::TForm(forms::Application);
  onTop->SetFormStyle(forms::fsStayOnTop);
  hiddenOnTop->SetFormStyle(forms::fsStayOnTop);
  // neverShown is left out, so it never gets a window, while hiddenOnTop is shown first and hidden
  // later and so differs from it.
  for (forms::TForm* f : {enabled, disabled, onTop, hiddenOnTop})
    f->Show();
  hiddenOnTop->Hide();
  // Disabled before the box opens, so it must still be disabled after the box has closed.
  disabled->EnableWindow(false);
  bool inspected = false;
  // Has to be set up before ShowMessageBox, which does not return until the box is answered.
  formstest::PressWhenBoxShows(forms::IDOK, [&](forms::TMessageBoxDialog*) {
    inspected = true;
    EXPECT_FALSE(enabled->IsWindowEnabled());
    EXPECT_FALSE(disabled->IsWindowEnabled());
    EXPECT_FALSE(onTop->IsWindowEnabled());
    EXPECT_FALSE(onTop->Topmost());
    EXPECT_TRUE(hiddenOnTop->Topmost());         // a hidden stay-on-top form is left alone
    EXPECT_TRUE(neverShown->IsWindowEnabled());  // a form without a window is left alone
  });
  EXPECT_EQ(ShowMessageBox("t", "", mkInfo, MB_OK), IDOK);
  // Without this check the test would pass even if the callback and the expectations in it never
  // ran.
  EXPECT_TRUE(inspected);
  EXPECT_TRUE(enabled->IsWindowEnabled());
  EXPECT_FALSE(disabled->IsWindowEnabled());
  EXPECT_TRUE(onTop->IsWindowEnabled());
  EXPECT_TRUE(onTop->Topmost());
  EXPECT_TRUE(hiddenOnTop->Topmost());
  for (forms::TForm* f : {enabled, disabled, onTop, hiddenOnTop, neverShown})
    f->Free();
}

TEST_F(MsgBoxTest, FormsAreRestoredWhenTheBoxRaises) {
  auto* form = new forms::TForm(forms::Application);
  form->Show();
  auto* driver = automation::StartScript("answer yes\n");
  // The handler throws from inside the box, so the exception passes through ShowMessageBox and the
  // form can only be enabled again during unwinding.
  driver->OnFailure = [](const std::string& m) { throw std::runtime_error(m); };
  // An answer that the box does not offer makes the script fail inside the box.
  EXPECT_THROW(ShowMessageBox("t", "", mkInfo, MB_OK), std::runtime_error);
  EXPECT_TRUE(form->IsWindowEnabled());
  form->Free();
}

TEST_F(MsgBoxTest, FormatTable) {
  struct Case {
    const char* format;
    std::vector<TFormatArg> args;
    const char* text;
  } cases[] = {
      {"无法运行文件：\r\n%s\r\n\r\n错误 #%d: %s",
       {std::string("a.exe"), 2LL, std::string("not found")},
       "无法运行文件：\r\na.exe\r\n\r\n错误 #2: not found"},
      {"100%%", {}, "100%"},
      {"%d%s", {-5LL, std::string("x")}, "-5x"},
  };
  // A doubled percent sign gives one and uses up no argument.
  for (const Case& c : cases)
    EXPECT_EQ(FormatMessageText(c.format, c.args), c.text);
  // Three ways to fail: no argument left for a placeholder, an argument of the wrong type, and a
  // lone percent sign at the end of the format.
  EXPECT_THROW(FormatMessageText("%s", {}), Exception);
  EXPECT_THROW(FormatMessageText("%d", {std::string("x")}), Exception);
  EXPECT_THROW(FormatMessageText("50%", {}), Exception);
}

TEST_F(MsgBoxTest, FormatVariantShowsTheFormattedText) {
  automationtest::TTempTranscript transcript;
  automation::StartScript("");
  ShowMessageBoxFmt("File %s, error %d", {std::string("x"), 5LL}, "", mkStop, MB_OK);
  auto boxes = transcript.Events("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"], "File x, error 5");
  EXPECT_EQ(boxes[0]["kind"], "mkStop");
}

}  // namespace
