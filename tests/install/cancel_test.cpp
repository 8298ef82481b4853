// The cancel check (before and after the pending messages) and the Abort/Retry/Ignore
// question with its three answers.
#include "install/cancel.h"

#include <QTimer>

#include "installtest.h"

namespace {

using namespace install_test;

class CancelTest : public InstallTest {};

TEST_F(CancelTest, AskAbortRetryIgnoreAnswers) {
  const struct {
    const char* answer;
    int result;  // 0 Retry, 1 Ignore, -1 the silent abort
  } cases[] = {{"retry", 0}, {"ignore", 1}, {"abort", -1}};
  for (const auto& c : cases) {
    Script(std::string("answer ") + c.answer + "\n");
    int result = -1;
    try {
      result = AskAbortRetryIgnore(A("出错了。"), A("请选择。")) ? 1 : 0;
    } catch (const EAbort&) {
      result = -1;
    }
    EXPECT_EQ(result, c.result) << c.answer;
  }
  ASSERT_EQ(Boxes(), 3);
  for (const std::string& box : Events("messagebox")) {
    EXPECT_NE(box.find("\"kind\":\"mkExclamation\""), std::string::npos) << box;
    EXPECT_NE(box.find("\"text\":\"出错了。\\r\\n\\r\\n请选择。\""), std::string::npos) << box;
    EXPECT_NE(box.find("\"buttons\":\"abortretryignore\""), std::string::npos) << box;
  }
}

TEST_F(CancelTest, CheckForCancelHandlesPendingMessagesThenTestsAgain) {
  TInstallForm& form = Form();
  CheckForCancel();  // nothing requested: returns
  bool handled = false;
  QTimer::singleShot(0, [&] {
    handled = true;
    form.CancelRequested = true;  // as a confirmed Cancel click would
  });
  EXPECT_THROW(CheckForCancel(), EAbort);
  EXPECT_TRUE(handled);
  EXPECT_THROW(CheckForCancel(), EAbort);  // and at every check point after it
}

TEST_F(CancelTest, TheHookRunsFirstAtEveryCheck) {
  Form();
  int calls = 0;
  SetCancelCheckHook([&] {
    if (++calls == 2) InstallForm->CancelRequested = true;
  });
  CheckForCancel();
  EXPECT_THROW(CheckForCancel(), EAbort);
  EXPECT_EQ(calls, 2);
}

}  // namespace
