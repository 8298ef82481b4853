// The transcript: what the form library reports through its hooks, written as one JSON
// object per line, and the answers of the script to message boxes.
#include "automation/transcript.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "automation/driver.h"
#include "automation/testutil.h"
#include "forms/app/application.h"
#include "forms/core/hooks.h"
#include "forms/dialogs/messagebox.h"
#include "forms/dialogs/messageboxdialog.h"
#include "forms/graphics/qtext.h"
#include "forms/testutil.h"

namespace {

using namespace forms;
using namespace automation;

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  // Several tests start a script, and one left running would answer the boxes of the next test.
  void TearDown() override { StopScript(); }
};

TEST_F(MessageBoxTest, TheUserAnswersAndTheTranscriptRecordsIt) {
  automationtest::TTempTranscript transcript;
  // The checks on the box run inside a callback, so without this flag they could be skipped
  // unnoticed if the box never showed.
  bool inspected = false;
  // Arranged before the call to MessageBoxA, which does not return until the box has been
  // answered.
  formstest::PressWhenBoxShows(IDNO, [&](TMessageBoxDialog* box) {
    inspected = true;
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("退出安装"));
    auto* text = box->findChild<QLabel*>(QStringLiteral("Text"));
    // A failed ASSERT leaves only the callback, not the test; it keeps the next line from using a
    // null label.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::fromUtf8("A&B 安装"));  // "&" shows literally
    EXPECT_NE(box->findChild<QLabel*>(QStringLiteral("Icon")), nullptr);
  });
  int r = MessageBoxA(nullptr, FromQString(QString::fromUtf8("A&B 安装")),
                      FromQString(QString::fromUtf8("退出安装")),
                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  EXPECT_TRUE(inspected);
  EXPECT_EQ(r, IDNO);
  auto lines = transcript.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The raw line is compared because parsed JSON objects do not keep the order of their fields.
  EXPECT_EQ(transcript.RawLines()[0],
            R"({"event":"messagebox","icon":"question","caption":"退出安装","text":"A&B 安装",)"
            R"("buttons":"yesno","answer":"no","by":"user"})");
}

TEST_F(MessageBoxTest, ScriptAnswersConsumedOnceThenDefaults) {
  automationtest::TTempTranscript transcript;
  // The first box does not contain the text of the retry answer, so it skips that one and takes
  // ignore, although ignore comes later in the script. The second box contains the text and takes
  // retry. From the third box on both answers are used up and the default button decides.
  StartScript("answer retry \"磁盘\"\nanswer ignore\n");
  std::string disk = FromQString(QString::fromUtf8("请插入磁盘"));
  // The answer with a text waits for a box that contains it; the other one takes any box.
  EXPECT_EQ(MessageBoxA(nullptr, "first", "c", MB_ABORTRETRYIGNORE), IDIGNORE);
  EXPECT_EQ(MessageBoxA(nullptr, disk, "c", MB_ABORTRETRYIGNORE), IDRETRY);
  // Retry is also the second button of this box, so the result equals that of the box before. Only
  // the "by" field below shows that it came from the default and not from an answer used twice.
  EXPECT_EQ(MessageBoxA(nullptr, disk, "c", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2), IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  auto boxes = transcript.Events("messagebox");
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0]["by"], "script");
  EXPECT_EQ(boxes[1]["by"], "script");
  EXPECT_EQ(boxes[2]["by"], "default");
  EXPECT_EQ(boxes[3]["answer"], "no");
  EXPECT_EQ(boxes[3]["icon"], "none");
  EXPECT_FALSE(Driver()->Failed());
}

// The box has no Yes, so the script fails, yet the call still returns, with the box's default
// button, Cancel. The test processes no events of its own: the failure is already known when
// MessageBoxA returns.
TEST_F(MessageBoxTest, AnAnswerTheBoxDoesNotOfferFailsTheScript) {
  automationtest::TTempTranscript transcript;
  TAutomationDriver* driver = StartScript("answer yes\n");
  std::string failure;
  driver->OnFailure = [&](const std::string& m) { failure = m; };
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_TRUE(driver->Failed());
  EXPECT_NE(failure.find("no button yes"), std::string::npos) << failure;
  auto errors = transcript.Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["line"], 1);
}

// The name of this class appears in the transcript's "form" field, so renaming it changes the line
// the test below expects.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TApplication* owner) : TForm(owner) {
    SetClientWidth(200);
    SetClientHeight(100);
  }
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
};

TEST_F(FormTest, ShownAndHiddenFormsGoToTheTranscript) {
  automationtest::TTempTranscript transcript;
  auto* form = new TTestForm(nullptr);
  form->SetCaption(FromQString(QString::fromUtf8("欢迎")));
  form->Show();
  form->Hide();
  // Freed before the events are read, which shows that destroying a form already hidden adds no
  // third event.
  form->Free();
  auto events = transcript.Events("form");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(transcript.RawLines()[0],
            R"({"event":"form","form":"TTestForm","caption":"欢迎","visible":true})");
  EXPECT_EQ(events[1]["visible"], false);
}

// Events the program reports go to the transcript with their fields in order, texts
// turned into UTF-8; a closed transcript hears nothing any more.
TEST(Transcript, ProgramEventsAndTheExitCode) {
  // Declared outside the block because the transcript's destructor deletes the file; the lines
  // must be copied before the block ends, while the closed state can be checked only after it.
  std::vector<std::string> lines;
  {
    automationtest::TTempTranscript transcript;
    EXPECT_TRUE(TranscriptOpen());
    ReportEvent("page", {{"page", "pgSelectFolder"}});
    ReportEvent("status", {{"text", FromQString(QString::fromUtf8("正在释放文件..."))}});
    ReportProgress(5);  // progress is no transcript event
    RecordScriptError(3, "wait x", "why");
    // The caller supplies the whole object here, including the event's kind, whereas ReportEvent
    // takes the kind as a separate argument.
    RecordEvent({{"event", "change"}, {"what", "file"}});
    // Without a reason the field is left out altogether, as the fifth expected line shows; the
    // next call adds it.
    RecordExit(1);
    RecordExit(0, "completed");
    lines = transcript.RawLines();
  }
  EXPECT_FALSE(TranscriptOpen());
  ReportEvent("page", {{"page", "pgReady"}});  // nobody listens: nothing happens
  // Seven calls were made inside the block but six lines are expected, since progress leaves none.
  // Comparing the whole list also proves that nothing else was written.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"event":"page","page":"pgSelectFolder"})",
                       R"({"event":"status","text":"正在释放文件..."})",
                       R"({"event":"error","line":3,"command":"wait x","message":"why"})",
                       R"({"event":"change","what":"file"})",
                       R"({"event":"exit","code":1})",
                       R"({"event":"exit","code":0,"reason":"completed"})",
                   }));
}

TEST(Transcript, AFileThatCannotBeCreatedIsAnError) {
  // The directory does not exist, so the file cannot be created. After the exception the
  // transcript must count as closed, or later events would go to a file that was never opened.
  EXPECT_THROW(OpenTranscript("/nonexistent-dir/transcript.jsonl"), std::runtime_error);
  EXPECT_FALSE(TranscriptOpen());
}

}  // namespace
