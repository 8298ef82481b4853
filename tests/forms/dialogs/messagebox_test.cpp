/*
 * Checks message boxes on two levels: the dialog built directly from its flags, and whole
 * MessageBoxA calls that block until something answers. The tables compare the helper functions
 * with the real buttons, so names, order and default stay in step. In the whole calls the answer
 * comes either from a button pressed by a test helper, set up before the call, or from a
 * registered listener. A recording listener then shows what was reported about the box and who
 * answered it.
 */
#include "forms/dialogs/messagebox.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "forms/dialogs/messageboxdialog.h"
#include "forms/graphics/qtext.h"
#include "forms/testutil.h"

namespace {

using namespace forms;

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
};

// Asks ButtonIds for the order and the dialog for each button's text, so a set whose ids and
// buttons disagree fails. The array has three places because no set here has more than three
// buttons.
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
  // With MB_YESNO, MB_DEFBUTTON2 picks the second button, IDNO, while MB_DEFBUTTON3 asks for a
  // third of two and falls back to IDYES. The last check looks at the button itself, so the dialog
  // must agree with DefaultButtonId.
  for (const Case& c : cases) {
    TMessageBoxDialog box(nullptr, "text", "caption", c.flags);
    EXPECT_STREQ(ButtonSetName(c.flags), c.setName);
    EXPECT_EQ(ButtonTexts(box, c.flags), c.texts) << c.flags;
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
  // The icon is a value in a bit field, not a set of flags: 0x10 for stop or 0x20 for question
  // gives 0x30, which is the exclamation icon.
  EXPECT_STREQ(IconName(MB_ICONSTOP | MB_ICONQUESTION), "exclamation");  // a plain bitwise or
  // The ids run without a gap from IDOK (1) to IDNO (7), so the loop takes each name there and
  // back. An unknown name gives 0, which is no button's id.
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
    // The result starts at 0, so a box that ignores Escape still holds 0 afterwards and can be
    // told from one that was answered.
    box.setResult(0);
    box.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &esc);
    EXPECT_EQ(box.result(), c.result) << c.flags;
    EXPECT_EQ(box.isVisible(), c.result == 0) << c.flags;
    // The Yes/No and Abort/Retry/Ignore boxes are still up at this point and are taken down before
    // the next case.
    box.hide();
  }
}

TEST_F(MessageBoxTest, TheUserAnswersAndListenersHearIt) {
  // Made before the box opens, because a listener hears only what is reported while it is
  // registered.
  formstest::TRecordingListener heard;
  bool inspected = false;
  // Must come before MessageBoxA, which does not return until a button is pressed. The checks in
  // the callback run while the box is up.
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
  // Without this flag the checks inside the callback could be skipped unnoticed.
  EXPECT_TRUE(inspected);
  EXPECT_EQ(r, IDNO);
  ASSERT_EQ(heard.Boxes.size(), 1u);
  const TMessageBoxRecord& box = heard.Boxes[0];
  // No TMessageKindScope is open around this call, so the kind is empty.
  EXPECT_EQ(box.Kind, "");
  EXPECT_EQ(box.Icon, "question");
  EXPECT_EQ(box.Caption, FromQString(QString::fromUtf8("退出安装")));
  EXPECT_EQ(box.Text, FromQString(QString::fromUtf8("A&B 安装")));
  EXPECT_EQ(box.Buttons, "yesno");
  EXPECT_EQ(box.Answer, "no");
  EXPECT_EQ(box.By, "user");
}

// A listener that answers presses the button at once: the box never waits for the user.
// The first listener that answers decides; the kind of the box goes with its record.
class TAnsweringListener : public TFormsListener {
 public:
  // Registers itself on construction, so the order in which the objects are declared is the order
  // in which they are asked.
  explicit TAnsweringListener(int id) : id_(id) { AddListener(this); }
  ~TAnsweringListener() override { RemoveListener(this); }
  TBoxAnswer AnswerMessageBox(const TMessageBoxQuery& box) override {
    Asked.push_back(box);
    return {id_, "script"};
  }
  std::vector<TMessageBoxQuery> Asked;

 private:
  int id_;
};

TEST_F(MessageBoxTest, AListenerAnswersTheBox) {
  formstest::TRecordingListener heard;
  // The first one is registered earlier and answers IDRETRY, so the second is not asked and its
  // IDCANCEL has no effect. No button press is prepared here: the call returns only because a
  // listener answers.
  TAnsweringListener first(IDRETRY), second(IDCANCEL);
  int r = 0;
  {
    // The kind applies while this object lives, so the inner block ties it to the one call.
    TMessageKindScope kind("mkStop");
    r = MessageBoxA(nullptr, "text", "caption", MB_RETRYCANCEL | MB_ICONSTOP);
  }
  EXPECT_EQ(r, IDRETRY);
  ASSERT_EQ(first.Asked.size(), 1u);
  EXPECT_EQ(first.Asked[0].Caption, "caption");
  EXPECT_EQ(first.Asked[0].Text, "text");
  // The listener gets the flags whole, icon bits included, not just the button set.
  EXPECT_EQ(first.Asked[0].Flags, MB_RETRYCANCEL | MB_ICONSTOP);
  EXPECT_TRUE(second.Asked.empty());
  ASSERT_EQ(heard.Boxes.size(), 1u);
  EXPECT_EQ(heard.Boxes[0].Kind, "mkStop");
  EXPECT_EQ(heard.Boxes[0].Answer, "retry");
  EXPECT_EQ(heard.Boxes[0].By, "script");
}

}  // namespace
