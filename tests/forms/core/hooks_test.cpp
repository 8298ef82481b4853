// The hooks: listeners hear what is reported in the order they were added; a listener that
// removes another one (a failing script stops its driver) keeps it from being called.
#include "forms/core/hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace forms;

class TLogListener : public TFormsListener {
 public:
  TLogListener(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {
    AddListener(this);
  }
  ~TLogListener() override { RemoveListener(this); }

  void ProgramEvent(const std::string& event, const std::vector<TEventField>& fields) override {
    std::string line = name_ + ":" + event;
    for (const TEventField& f : fields)
      line += " " + f.Name + "=" + f.Text;
    log_.push_back(line);
    if (OnEvent) OnEvent();
  }
  void ProgressChanged(long long progress) override {
    log_.push_back(name_ + ":progress " + std::to_string(progress));
  }
  TBoxAnswer AnswerMessageBox(const TMessageBoxQuery&) override {
    log_.push_back(name_ + ":asked");
    return Answer;
  }

  TBoxAnswer Answer;
  std::function<void()> OnEvent;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Made before any listener is added, so destroyed after the hooks' own statics would be: a
// listener it holds removes itself at exit, as the transcript does.
std::unique_ptr<TLogListener> heldUntilExit;

TEST(Hooks, AListenerDestroyedAtExitRemovesItselfSafely) {
  // The process ends in exit(): a listener list destroyed before the listener would be used
  // after its end (the address sanitizer's build reports it and the exit code is not 0).
  EXPECT_EXIT(
      {
        static std::vector<std::string> log;
        heldUntilExit = std::make_unique<TLogListener>("held", log);
        ReportEvent("page", {});
        std::exit(log.size() == 1 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Hooks, ListenersHearEventsAndProgressInOrder) {
  std::vector<std::string> log;
  TLogListener a("a", log), b("b", log);
  AddListener(&a);  // a second registration changes nothing
  ReportEvent("page", {{"page", "pgWelcome"}});
  ReportEvent("status", {{"text", "copy"}, {"file", "x"}});
  ReportProgress(42);
  EXPECT_EQ(log, (std::vector<std::string>{"a:page page=pgWelcome", "b:page page=pgWelcome",
                                           "a:status text=copy file=x", "b:status text=copy file=x",
                                           "a:progress 42", "b:progress 42"}));
}

TEST(Hooks, TheFirstListenerThatAnswersABoxDecides) {
  std::vector<std::string> log;
  TLogListener a("a", log), b("b", log), c("c", log);
  EXPECT_EQ(AskMessageBoxAnswer({"c", "t", 0}).Id, 0);  // nobody answers: the user does
  EXPECT_EQ(log, (std::vector<std::string>{"a:asked", "b:asked", "c:asked"}));
  log.clear();
  b.Answer = {7, "script"};
  TBoxAnswer answer = AskMessageBoxAnswer({"c", "t", 0});
  EXPECT_EQ(answer.Id, 7);
  EXPECT_EQ(answer.By, "script");
  EXPECT_EQ(log, (std::vector<std::string>{"a:asked", "b:asked"}));
}

TEST(Hooks, AListenerRemovedMeanwhileIsNotCalled) {
  std::vector<std::string> log;
  TLogListener a("a", log), b("b", log);
  a.OnEvent = [&b] { RemoveListener(&b); };
  ReportEvent("page", {});
  EXPECT_EQ(log, (std::vector<std::string>{"a:page"}));
  log.clear();
  RemoveListener(&a);
  ReportEvent("page", {});
  EXPECT_TRUE(log.empty());
}

}  // namespace
