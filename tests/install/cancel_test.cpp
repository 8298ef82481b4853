// The cancel check (before and after the pending messages) and the Abort/Retry/Ignore
// question with its three answers.
#include "install/cancel.h"

#include <QTimer>
#include <chrono>

#include "forms/app/application.h"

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

// Check points come many times a millisecond: posted messages are handled at each, the host's
// (here a timer) at the first point once the interval has passed since the last full handling.
// A cancel confirmed through either is seen at that point.
TEST_F(CancelTest, PostedMessagesAtEveryPointTheHostsOnceTheIntervalHasPassed) {
  using std::chrono::hours;
  using std::chrono::steady_clock;
  const struct {
    const char* name;
    bool posted;  // a queued call, else a timer of the host's event loop
    steady_clock::duration interval;
    bool handled;
  } cases[] = {
      {"posted, interval not passed", true, hours(1), true},
      {"posted, interval passed", true, steady_clock::duration::zero(), true},
      {"host, interval not passed", false, hours(1), false},
      {"host, interval passed", false, steady_clock::duration::zero(), true},
  };
  TInstallForm& form = Form();
  forms::TApplication& app = *forms::Application;
  const steady_clock::duration kept = app.HostMessageInterval;
  for (const auto& c : cases) {
    form.CancelRequested = false;
    app.ProcessMessages();  // the last full handling: now
    app.HostMessageInterval = c.interval;
    bool handled = false;
    auto cancel = [&] {
      handled = true;
      form.CancelRequested = true;  // as a confirmed Cancel click would
    };
    QTimer timer;
    if (c.posted) {
      QMetaObject::invokeMethod(&timer, cancel, Qt::QueuedConnection);
    } else {
      QObject::connect(&timer, &QTimer::timeout, cancel);
      timer.setSingleShot(true);
      timer.start(0);
    }
    if (c.handled)
      EXPECT_THROW(CheckForCancel(), EAbort) << c.name;
    else
      EXPECT_NO_THROW(CheckForCancel()) << c.name;
    EXPECT_EQ(handled, c.handled) << c.name;
    if (!c.handled) {  // the next point past the interval handles it
      app.HostMessageInterval = steady_clock::duration::zero();
      EXPECT_THROW(CheckForCancel(), EAbort) << c.name;
      EXPECT_TRUE(handled) << c.name;
    }
  }
  form.CancelRequested = false;
  app.HostMessageInterval = kept;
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
