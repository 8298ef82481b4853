/*
 * Checks the notice written to a stream when a message box is left without an answer. The tests
 * announce boxes through the form library's hooks instead of opening them, then process events so
 * that the notice's delay can run out. A temporary file takes the place of the output stream and
 * is read back as text.
 */
#include "automation/waitnotice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "forms/core/hooks.h"
#include "testsupport/golden.h"

namespace {

// The notice's stream, read back as text.
class TCapturedStream {
 public:
  TCapturedStream() : file_(std::tmpfile()) {}
  ~TCapturedStream() { std::fclose(file_); }
  std::FILE* File() { return file_; }
  // Reading runs to the end of the file, so the position is back at the end afterwards and Text
  // can be called repeatedly.
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    // The character is kept as an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file_)) != EOF;)
      text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
};

void ShowBox(const char* caption) {
  forms::AskMessageBoxAnswer({caption, "text", 0});
}

TEST(OffscreenWaitNotice, GivenOnceForABoxLeftWaiting) {
  EnsureTestApplication();
  TCapturedStream out;
  // With a delay of zero the notice is due as soon as events are processed, so the test needs no
  // sleep.
  automation::TOffscreenWaitNotice notice(std::chrono::milliseconds(0), out.File(), "setup");
  ShowBox("\xB0\xB2\xD7\xB0");  // "安装" in code page 936
  QCoreApplication::processEvents();
  ShowBox("second");
  QCoreApplication::processEvents();
  // Comparing the whole text shows that the second box added nothing. The caption went in as code
  // page 936 and must come out as UTF-8.
  EXPECT_EQ(out.Text(), automation::OffscreenWaitText("setup", "安装") + "\n");
  EXPECT_NE(out.Text().find("SETUP_SCRIPT"), std::string::npos);
}

// The notice names the program that waits: winsim uninstall shows boxes too.
TEST(OffscreenWaitNotice, NamesTheProgramThatWaits) {
  EnsureTestApplication();
  for (const char* program : {"setup", "winsim"}) {
    SCOPED_TRACE(program);
    TCapturedStream out;
    // A new notice and stream for each program, because one notice object speaks only once.
    automation::TOffscreenWaitNotice notice(std::chrono::milliseconds(0), out.File(), program);
    ShowBox("box");
    QCoreApplication::processEvents();
    const std::string text = out.Text();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind(std::string(program) + ": the message box \"box\"", 0), 0u) << text;
    EXPECT_NE(text.find(std::string("stop ") + program + " with Ctrl+C"), std::string::npos)
        << text;
    const std::string other = std::string(program) == "setup" ? "winsim" : "setup";
    EXPECT_EQ(text.find(other), std::string::npos) << text;
  }
}

TEST(OffscreenWaitNotice, NotGivenForABoxAnsweredInTime) {
  EnsureTestApplication();
  TCapturedStream out;
  automation::TOffscreenWaitNotice notice(std::chrono::milliseconds(0), out.File(), "setup");
  ShowBox("quick");
  // The answer arrives before any events are processed, so even a delay of zero has had no chance
  // to run out.
  forms::NotifyMessageBoxAnswered({});
  QCoreApplication::processEvents();
  EXPECT_FALSE(notice.Given());
  EXPECT_EQ(out.Text(), "");
}

}  // namespace
