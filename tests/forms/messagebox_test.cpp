/*
 * Checks message boxes in two ways. Some tests build the dialog directly and look at its buttons,
 * its default button and its reaction to Escape. The others call MessageBoxA, which returns only
 * once the box is answered, so the press or the script is set up before the call; afterwards the
 * returned id and the transcript must agree. Automation is state shared between tests, and the
 * fixture stops it after each one.
 */
#include "forms/messagebox.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "forms/automation.h"
#include "forms/messageboxdialog.h"
#include "forms/qtext.h"
#include "testutil.h"

namespace {

using namespace forms;

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  // Runs even when an ASSERT leaves the test early, so the answers left in one script cannot reach
  // the boxes of the next test.
  void TearDown() override { StopAutomation(); }
};

// Reads the captions in the order ButtonIds gives. The flags must be those the box was built with,
// since each button looked up is used without a null check.
std::vector<std::string> ButtonTexts(const TMessageBoxDialog& box, unsigned flags) {
  std::vector<std::string> texts;
  int ids[3];
  int n = ButtonIds(flags, ids);
  for (int i = 0; i < n; ++i)
    texts.push_back(box.Button(ids[i])->text().toStdString());
  return texts;
}

// Every button set in Windows' order with the texts of a Chinese Windows, and the default
// button chosen by MB_DEFBUTTONn (the first one when n is beyond the set).
TEST_F(MessageBoxTest, ButtonSetsTable) {
  struct Case {
    unsigned flags;
    const char* setName;
    std::vector<std::string> texts;
    int defaultId;
  } cases[] = {
      {MB_OK, "ok", {"确定"}, IDOK},
      {MB_OK | MB_DEFBUTTON2, "ok", {"确定"}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, "okcancel", {"确定", "取消"}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, "abortretryignore", {"中止(&A)", "重试(&R)", "忽略(&I)"}, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
       "abortretryignore",
       {"中止(&A)", "重试(&R)", "忽略(&I)"},
       IDIGNORE},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, "yesnocancel", {"是(&Y)", "否(&N)", "取消"}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, "yesno", {"是(&Y)", "否(&N)"}, IDNO},
      {MB_YESNO | MB_DEFBUTTON3, "yesno", {"是(&Y)", "否(&N)"}, IDYES},
      {MB_RETRYCANCEL, "retrycancel", {"重试(&R)", "取消"}, IDRETRY},
  };
  for (const Case& c : cases) {
    TMessageBoxDialog box(nullptr, "text", "caption", c.flags);
    EXPECT_STREQ(ButtonSetName(c.flags), c.setName);
    EXPECT_EQ(ButtonTexts(box, c.flags), c.texts) << c.flags;
    // MB_YESNO with MB_DEFBUTTON3 asks for the third of two buttons, so the expected default goes
    // back to the first, IDYES.
    EXPECT_EQ(DefaultButtonId(c.flags), c.defaultId) << c.flags;
    EXPECT_TRUE(box.Button(c.defaultId)->isDefault()) << c.flags;
  }
}

TEST_F(MessageBoxTest, IconNamesAndButtonNames) {
  EXPECT_STREQ(IconName(MB_ICONSTOP), "stop");
  EXPECT_STREQ(IconName(MB_ICONQUESTION), "question");
  EXPECT_STREQ(IconName(MB_ICONEXCLAMATION), "exclamation");
  EXPECT_STREQ(IconName(MB_ICONINFORMATION), "information");
  EXPECT_STREQ(IconName(MB_YESNO), "none");
  // 0x10 | 0x20 gives 0x30, which is the value of MB_ICONEXCLAMATION itself.
  EXPECT_STREQ(IconName(MB_ICONSTOP | MB_ICONQUESTION), "exclamation");  // a plain bitwise or
  // The ids run without a gap from IDOK (1) to IDNO (7), so the loop covers all seven names. No
  // button has id 0, which leaves it free to mean an unknown name.
  for (int id = IDOK; id <= IDNO; ++id)
    EXPECT_EQ(ButtonIdFromName(ButtonName(id)), id);
  EXPECT_EQ(ButtonIdFromName("maybe"), 0);
}

// Escape and the close box answer Cancel where there is one, OK for a lone OK, and nothing
// for Yes/No and Abort/Retry/Ignore, as Windows does.
TEST_F(MessageBoxTest, EscapeTable) {
  struct Case {
    unsigned flags;
    int result;  // 0: the box stays up
  } cases[] = {{MB_OK, IDOK},
               {MB_OKCANCEL, IDCANCEL},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_RETRYCANCEL, IDCANCEL},
               {MB_YESNO, 0},
               {MB_ABORTRETRYIGNORE, 0}};
  for (const Case& c : cases) {
    TMessageBoxDialog box(nullptr, "t", "c", c.flags);
    // Start from 0, which is no button's id: a 0 after the key then means that Escape gave no
    // answer.
    box.setResult(0);
    box.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &esc);
    EXPECT_EQ(box.result(), c.result) << c.flags;
    EXPECT_EQ(box.isVisible(), c.result == 0) << c.flags;
    box.hide();
  }
}

TEST_F(MessageBoxTest, TheUserAnswersAndTheTranscriptRecordsIt) {
  formstest::TTempTranscript transcript;
  bool inspected = false;
  // Armed before the call because MessageBoxA blocks; the helper's timer fires inside the modal
  // loop. An ASSERT failing in the lambda leaves only the lambda, so No is still pressed and the
  // box closes.
  formstest::PressWhenBoxShows(IDNO, [&](TMessageBoxDialog* box) {
    inspected = true;
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("退出安装"));
    auto* text = box->findChild<QLabel*>(QStringLiteral("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::fromUtf8("A&B 安装"));  // "&" shows literally
    EXPECT_NE(box->findChild<QLabel*>(QStringLiteral("Icon")), nullptr);
  });
  int r = MessageBoxA(nullptr, FromQString(QString::fromUtf8("A&B 安装")),
                      FromQString(QString::fromUtf8("退出安装")),
                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  // Without this flag, checks that never ran would pass unnoticed.
  EXPECT_TRUE(inspected);
  EXPECT_EQ(r, IDNO);
  auto lines = transcript.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The whole line is compared, which also fixes the order of the fields. No is the default button
  // too, so only "by" shows that it was pressed.
  EXPECT_EQ(transcript.RawLines()[0],
            R"({"event":"messagebox","icon":"question","caption":"退出安装","text":"A&B 安装",)"
            R"("buttons":"yesno","answer":"no","by":"user"})");
}

TEST_F(MessageBoxTest, ScriptAnswersConsumedOnceThenDefaults) {
  formstest::TTempTranscript transcript;
  StartAutomation("answer retry \"磁盘\"\nanswer ignore\n");
  std::string disk = FromQString(QString::fromUtf8("请插入磁盘"));
  // The answer with a text waits for a box that contains it; the other one takes any box.
  EXPECT_EQ(MessageBoxA(nullptr, "first", "c", MB_ABORTRETRYIGNORE), IDIGNORE);
  EXPECT_EQ(MessageBoxA(nullptr, disk, "c", MB_ABORTRETRYIGNORE), IDRETRY);
  // Both answers are used up, so MB_DEFBUTTON2 decides and picks the second button, Retry. That is
  // the same id as the scripted answer before it; only "by" in the transcript tells them apart.
  EXPECT_EQ(MessageBoxA(nullptr, disk, "c", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2), IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  auto boxes = transcript.Events("messagebox");
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0]["by"], "script");
  EXPECT_EQ(boxes[1]["by"], "script");
  EXPECT_EQ(boxes[2]["by"], "default");
  EXPECT_EQ(boxes[3]["answer"], "no");
  EXPECT_EQ(boxes[3]["icon"], "none");
  EXPECT_FALSE(Automation()->Failed());
}

TEST_F(MessageBoxTest, AnAnswerTheBoxDoesNotOfferFailsTheScript) {
  formstest::TTempTranscript transcript;
  TAutomationDriver* driver = StartAutomation("answer yes\n");
  std::string failure;
  driver->OnFailure = [&](const std::string& m) { failure = m; };
  // OK/Cancel has no Yes, so the call still returns, with the default button that MB_DEFBUTTON2
  // selects, and the script is marked as failed.
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_TRUE(driver->Failed());
  EXPECT_NE(failure.find("no button yes"), std::string::npos) << failure;
  auto errors = transcript.Events("error");
  ASSERT_EQ(errors.size(), 1u);
  // Script lines are counted from 1.
  EXPECT_EQ(errors[0]["line"], 1);
}

}  // namespace
