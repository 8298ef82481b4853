/*
 * Checks how script text becomes commands, without a driver or a form. The tests go from splitting
 * one line into words, through parsing a whole script into numbered commands, to the error raised
 * for bad lines. That error carries the first bad line, the list of all faults and a message built
 * from them, and the tests compare each of these.
 */
#include "automation/script.h"

#include <gtest/gtest.h>

namespace {

using automation::EScriptError;

// Quotes group characters but need not enclose a whole word: C:\"Program Files"\App gives one
// argument with the quotes removed. An empty pair of quotes still gives an empty argument, whereas
// an empty line gives none.
TEST(Script, SplitTable) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"click NextButton", {"click", "NextButton"}},
      {"  wait\t  欢迎  ", {"wait", "欢迎"}},
      {R"(set DirEdit "C:\Program Files\App")", {"set", "DirEdit", R"(C:\Program Files\App)"}},
      {R"(set DirEdit C:\"Program Files"\App)", {"set", "DirEdit", R"(C:\Program Files\App)"}},
      {R"(answer ok "")", {"answer", "ok", ""}},
      {R"(wait "a \ b")", {"wait", R"(a \ b)"}},  // backslashes stand for themselves
      {R"(wait "#1")", {"wait", "#1"}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(automation::SplitScriptLine(c.line), c.args) << c.line;
  EXPECT_THROW(automation::SplitScriptLine(R"(wait "open)"), EScriptError);
}

TEST(Script, ParseKeepsLinesAndSkipsComments) {
  auto commands = automation::ParseScript(
      "\xEF\xBB\xBF# a comment\r\n"
      "wait \"欢迎\"\r\n"
      "\n"
      "   # indented comment\n"
      "answer yes 目录已经存在\n"
      "click NextButton\n"
      "set GroupEdit \"My Group\"\n"
      "check NoIconsCheck off\n"
      "key escape\n"
      "wait-progress 1000\n"
      "select GroupList Accessories");
  ASSERT_EQ(commands.size(), 8u);
  EXPECT_EQ(commands[0].Line, 2);
  EXPECT_EQ(commands[0].Name, "wait");
  EXPECT_EQ(commands[0].Args, std::vector<std::string>{"欢迎"});
  EXPECT_EQ(commands[1].Line, 5);
  EXPECT_EQ(commands[1].Source, "answer yes 目录已经存在");
  EXPECT_EQ(commands[7].Line, 11);
  EXPECT_EQ(commands[7].Args[1], "Accessories");
}

// Each script has a single fault, and only part of the message is compared. 99999999999 is made of
// digits alone but is refused with the same words as -1, because it is too large.
TEST(Script, FaultsNameTheirLine) {
  struct Case {
    const char* script;
    int line;
    const char* words;
  } cases[] = {
      {"clik NextButton", 1, "unknown command 'clik'"},
      {"wait", 1, "usage: wait CAPTION"},
      {"# c\nclick a b", 2, "usage: click CONTROL"},
      {"answer maybe", 1, "unknown button 'maybe'"},
      {"answer ok a b", 1, "usage: answer BUTTON [TEXT]"},
      {"check X yes", 1, "on or off"},
      {"key Space", 1, "unknown key 'Space'"},
      {"wait-progress -1", 1, "whole number"},
      {"wait-progress 99999999999", 1, "whole number"},
      {"cancel-at-check x", 1, "cancel-at-check wants a whole number"},
      {"cancel-at-check 0", 1, "from 1"},
      {"cancel-at-check", 1, "usage: cancel-at-check N"},
      {"\n\nset A \"unclosed", 3, "not closed"},
  };
  for (const auto& c : cases) {
    try {
      automation::ParseScript(c.script);
      // Reached only when nothing was thrown. It records a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.script;
    } catch (const EScriptError& e) {
      EXPECT_EQ(e.Line, c.line) << c.script;
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos);
    }
  }
}

// One run shows every bad line of the script, not only the first, and the good lines between
// them do not count as faults.
TEST(Script, EveryBadLineIsReported) {
  const std::string script =
      "clik NextButton\n"
      "wait 欢迎\n"
      "# comment\n"
      "answer maybe\n"
      "key Enter\n"
      "set A \"unclosed\n";
  try {
    automation::ParseScript(script);
    ADD_FAILURE() << "no error";
  } catch (const EScriptError& e) {
    // Line holds the first fault only, while Faults holds all three in script order. The good
    // lines and the comment between them still count, which gives 1, 4 and 6.
    EXPECT_EQ(e.Line, 1);
    const std::vector<automation::TScriptFault> expected = {
        {1, "unknown command 'clik'"},
        {4, "unknown button 'maybe' (ok, cancel, abort, retry, ignore, yes or no)"},
        {6, "a double quote is not closed"}};
    EXPECT_EQ(e.Faults, expected);
    // The message has one line for each fault, with no line break after the last.
    EXPECT_EQ(std::string(e.what()),
              "SETUP_SCRIPT line 1: unknown command 'clik'\n"
              "SETUP_SCRIPT line 4: unknown button 'maybe' (ok, cancel, abort, retry, ignore, yes "
              "or no)\n"
              "SETUP_SCRIPT line 6: a double quote is not closed");
  }
}

}  // namespace
