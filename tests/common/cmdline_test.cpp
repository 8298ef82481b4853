/*
 * Checks how a raw Windows command line is cut into a program name, a tail and single arguments.
 * The first tests call the string functions directly: CommandTailOf drops the program name, and
 * NextArgument takes one argument off the front of a view and advances that view, so repeated
 * calls walk the tail. The Arguments tests put a command line and a module file name into the
 * simulated process and read them back by index. An empty argument doubles as the end signal, so
 * an argument list cannot hold an empty entry.
 */
#include "common/cmdline.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/process.h"
#include "testsupport/machine_fixture.h"

namespace {

std::vector<std::string> SplitAll(const std::string& tail) {
  std::vector<std::string> args;
  std::string_view cursor = tail;
  // The loop stops at the first empty result, whether the text has run out or an argument came out
  // empty.
  for (std::string a; !(a = NextArgument(cursor)).empty();)
    args.push_back(a);
  return args;
}

TEST(CommandTail, SkipsTheProgramName) {
  struct Case {
    const char* line;
    const char* tail;
  };
  // In the row with b c in quotes, the space after b is inside them and does not end the name; the
  // one after .exe does, which leaves e.
  const Case cases[] = {
      {"SETUP.EXE", ""},
      {"SETUP.EXE /SL x", "/SL x"},
      {"SETUP.EXE    a  b ", "a  b "},
      {"\"C:\\My Setup\\SETUP.EXE\" /DIR=x", "/DIR=x"},  // quoted path with spaces
      {"C:\\a\"b c\"d.exe e", "e"},                      // quotes switch anywhere
      {"SETUP.EXE\ta b", "b"},                           // only code 32 ends the name
      {"\"unclosed quote a b", ""},
      {"", ""},
      {"   x", "x"},  // an empty program name
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommandTailOf(c.line), c.tail) << c.line;
}

TEST(CommandTail, EndsAtAnEmbeddedNul) {
  // The explicit length of 13 carries the NUL and the b behind it into the view; a plain literal
  // would already end at the NUL.
  EXPECT_EQ(CommandTailOf(std::string_view("SETUP.EXE a\0b", 13)), "a");
}

TEST(NextArgument, Table) {
  struct Case {
    const char* tail;
    std::vector<std::string> args;
  };
  // The literal with \x01 is written in two pieces because a hex escape swallows every hex digit
  // that follows, and b is one.
  const Case cases[] = {
      // Quoted run with a space; c""d joins; a lone "" pair is dropped.
      {"\"a b\" c\"\"d \"\" e", {"a b", "cd", "e"}},
      {"/DIR=\"C:\\Program Files\\App\" /GROUP=G", {"/DIR=C:\\Program Files\\App", "/GROUP=G"}},
      {"C:\\\"Program Files\"\\App", {"C:\\Program Files\\App"}},
      {"\t\r\n a\x01"
       "b",
       {"a", "b"}},  // control characters separate
      {"\"\" \"\"", {}},
      {"\"\"\"\"x", {"x"}},                  // pairs skipped repeatedly
      {"\"unclosed run", {"unclosed run"}},  // the end of the text closes a quoted run
      {"a\"\"", {"a"}},
      {"\xB0\xB2\xD7\xB0 \"\xB3\xCC \xD0\xF2\"", {"\xB0\xB2\xD7\xB0", "\xB3\xCC \xD0\xF2"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitAll(c.tail), c.args) << c.tail;
}

TEST(NextArgument, MovesTheCursorToTheByteThatEndedTheArgument) {
  std::string tail = "  ab\"c d\"e  f";
  std::string_view cursor = tail;
  EXPECT_EQ(NextArgument(cursor), "abc de");
  // The cursor stays on the space that ended the argument, not behind it, so the next call has to
  // skip leading blanks itself.
  EXPECT_EQ(cursor, "  f");
  EXPECT_EQ(NextArgument(cursor), "f");
  EXPECT_EQ(cursor, "");
  EXPECT_EQ(NextArgument(cursor), "");
}

TEST(NextArgument, StopsAtAnEmbeddedNul) {
  std::string tail("a\0b", 3);
  EXPECT_EQ(SplitAll(tail), std::vector<std::string>{"a"});
}

TEST(NextArgument, AnUnquotedStretchIsCutAtTheLimitAndGoesOn) {
  std::string tail(MaxArgumentLength + 3, 'x');
  auto args = SplitAll(tail);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].size(), MaxArgumentLength);
  EXPECT_EQ(args[1], "xxx");
}

TEST(NextArgument, AQuotedRunPastTheLimitIsCutAndDoesNotSpill) {
  // The opening quote does not count towards the limit: MaxArgumentLength - 1 letters and the
  // space fill it exactly. The rest up to the closing quote is read and dropped, so next starts a
  // new argument.
  std::string tail = "\"" + std::string(MaxArgumentLength - 1, 'q') + " spill\" next";
  auto args = SplitAll(tail);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], std::string(MaxArgumentLength - 1, 'q') + " ");
  EXPECT_EQ(args[1], "next");
}

// The process's command line and program file, as the machine reports them.
class Arguments : public ::testing::Test {
 protected:
  void SetLine(const std::string& line) { win::CurrentMachine().Process().commandLine = line; }
  testsupport::TempMachine machine_{"nt4"};
};

TEST_F(Arguments, CountAndIndexFollowTheSplitting) {
  win::CurrentMachine().Process().moduleFileName = "D:\\SETUP.EXE";
  SetLine("\"C:\\My Setup\\SETUP.EXE\" \"a b\" c\"\"d \"\" e");
  EXPECT_EQ(CommandTail(), "\"a b\" c\"\"d \"\" e");
  EXPECT_EQ(ArgumentCount(), 3);
  // Index 0 is the program file and is not part of the count, so 1 to 3 are the arguments here; 4,
  // 5 and -1 give an empty string.
  const char* expected[] = {"D:\\SETUP.EXE", "a b", "cd", "e", "", ""};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ArgumentAt(i), expected[i]) << i;
  EXPECT_EQ(ArgumentAt(-1), "");
}

TEST_F(Arguments, OptionsWithQuotedPaths) {
  SetLine("SETUP.EXE /SL \"D:\\My Files\\SETUP.BIN\" 100 $20 /DIR=\"C:\\Program Files\\App\"");
  EXPECT_EQ(ArgumentCount(), 5);
  EXPECT_EQ(ArgumentAt(1), "/SL");
  EXPECT_EQ(ArgumentAt(2), "D:\\My Files\\SETUP.BIN");
  EXPECT_EQ(ArgumentAt(4), "$20");
  EXPECT_EQ(ArgumentAt(5), "/DIR=C:\\Program Files\\App");
}

TEST_F(Arguments, SplittingStopsAtTheFirstEmptyArgument) {
  SetLine("SETUP.EXE a \"");  // a lone quote at the end yields an empty argument
  EXPECT_EQ(ArgumentCount(), 1);
  EXPECT_EQ(ArgumentAt(2), "");
  SetLine("SETUP.EXE");
  EXPECT_EQ(ArgumentCount(), 0);
  EXPECT_EQ(ArgumentAt(1), "");
}

TEST_F(Arguments, TheProgramFileComesFromTheModuleName) {
  // The name has 3 + 300 + 4 = 307 characters. Of the 260 bytes the last holds the terminating
  // NUL, so 259 characters remain.
  std::string longName = "C:\\" + std::string(300, 'p') + ".EXE";
  win::CurrentMachine().Process().moduleFileName = longName;
  // The 260-byte buffer gets what fits.
  EXPECT_EQ(ArgumentAt(0), longName.substr(0, win::MAX_PATH - 1));
}

}  // namespace
