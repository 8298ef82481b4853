/*
 * Sends Program Manager command texts through a parser and an executor, then checks the outcome
 * through request replies and the state file on disk. The parser is tried alone first; the later
 * tests execute whole texts in a conversation, which carries the current group from one text to
 * the next. Requests take no conversation, so they show what has been stored. Because the state is
 * one JSON file that processes share, some tests plant damaged content in it and one forks several
 * writers.
 */
#include "platform/progman/progman.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/progman/progman_parse.h"
#include "platform/progman/progman_store.h"
#include "platform/user32/dde.h"
#include "platform/winsim/snapshot.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;

TEST(ProgmanParse, SplitsCommandsAndArguments) {
  struct Case {
    const char* text;
    std::vector<win::ProgmanCommand> expected;
  };
  // Empty and absent argument lists differ from empty arguments: A() and a bare [B] give 0
  // arguments, B(,) gives 2 empty ones and C("") gives 1. Blanks around names and unquoted
  // arguments are dropped, those inside quotes are kept.
  const Case cases[] = {
      {"[CreateGroup(\"Tools\")]", {{"CreateGroup", {"Tools"}}}},
      {" [ A ( x , \"y z\" ) ] \r\n[B]", {{"A", {"x", "y z"}}, {"B", {}}}},
      {"[A()][B(,)][C(\"\")]", {{"A", {}}, {"B", {"", ""}}, {"C", {""}}}},
      // A quoted path with parameters keeps its quotes; commas and brackets inside quotes
      // are text.
      {"[AddItem(\"C:\\Program Files\\a.exe\" /x,\"a, [b])\",,,,,\"C:\\A\",,1)]",
       {{"AddItem",
         {"\"C:\\Program Files\\a.exe\" /x", "a, [b])", "", "", "", "", "C:\\A", "", "1"}}}},
  };
  for (const Case& c : cases) {
    std::vector<win::ProgmanCommand> got;
    ASSERT_TRUE(win::ParseProgmanCommands(c.text, got)) << c.text;
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the size of
    // got.
    ASSERT_EQ(got.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.expected[i].name) << c.text;
      EXPECT_EQ(got[i].args, c.expected[i].args) << c.text;
    }
  }
  // A text without any command is refused like broken syntax. The last two start with a
  // well-formed [A(x)], so got staying empty shows that a later error also withdraws commands
  // already parsed.
  for (const char* bad : {"", "  ", "CreateGroup(x)", "[CreateGroup(x)", "[CreateGroup(x]",
                          "[CreateGroup(\"x)]", "[(x)]", "[A(x)] junk", "[A(x)]]"}) {
    std::vector<win::ProgmanCommand> got;
    EXPECT_FALSE(win::ParseProgmanCommands(bad, got)) << bad;
    EXPECT_TRUE(got.empty()) << bad;
  }
}

class ProgmanTest : public MachineTest {
 protected:
  win::UINT Exec(const std::string& text) { return win::ProgmanExecute(conv_, text); }
  // A refused request is recorded as a failure but does not stop the test; the caller then
  // compares whatever reply holds.
  std::string Request(const std::string& item) {
    std::string reply;
    EXPECT_TRUE(win::ProgmanRequest(item, reply)) << item;
    return reply;
  }
  // Passed to each Exec of one test, so a text that names no group, such as [ReplaceItem(b)],
  // still works on the group an earlier text selected. Each test starts with a new one.
  win::ProgmanConversation conv_;
};

TEST_F(ProgmanTest, CommandsInOneTextBuildGroupsAndItems) {
  // Commands and replies carry text in the machine's ANSI code page, so the UTF-8 literal is
  // converted before it is spliced in.
  const std::string name = win::Utf8ToAnsi("编辑器");
  ASSERT_EQ(Exec("[CreateGroup(\"Tools\")][AddItem(C:\\T\\tool.exe)]"
                 "[AddItem(\"C:\\Program Files\\Ed\\ed.exe\" /n,\"" +
                 name +
                 "\",\"C:\\E\\ed.ico\",2,"
                 "10,20,\"C:\\Work\",1601,1)]"),
            win::DMLERR_NO_ERROR);
  ASSERT_EQ(Exec("[CreateGroup(Games)]"), win::DMLERR_NO_ERROR);
  EXPECT_EQ(Request("GROUPS"), "Games\r\nTools\r\n");
  // The group is found whatever the case of its name. The reply orders fields differently from
  // AddItem: icon, 2, 10, 20, folder go in, and folder, icon, 10, 20, 2 come out. The first item
  // was given no name and takes "tool" from tool.exe; its unset position stays blank while index,
  // hotkey and minimize read 0.
  EXPECT_EQ(Request("tools"),
            "\"Tools\",TOOLS.GRP,2\r\n"
            "\"tool\",\"C:\\T\\tool.exe\",,,,,0,0,0\r\n"
            "\"" +
                name +
                "\",\"\"C:\\Program Files\\Ed\\ed.exe\" /n\",C:\\Work,C:\\E\\ed.ico,10,20,2,"
                "1601,1\r\n");
  EXPECT_EQ(Request("Games"), "\"Games\",GAMES.GRP,0\r\n");
  // Group files are named after the group's letters and digits, made unique.
  const std::string tools2 = win::Utf8ToAnsi("工具"), games2 = win::Utf8ToAnsi("游戏");
  ASSERT_EQ(Exec("[CreateGroup(" + tools2 + ")][CreateGroup(" + games2 + ")]"),
            win::DMLERR_NO_ERROR);
  // Neither Chinese name offers a letter or digit for a file name, so the first group falls back
  // to GROUP.GRP and the second, finding that taken, gets GROUP1.GRP.
  EXPECT_EQ(Request(tools2), "\"" + tools2 + "\",GROUP.GRP,0\r\n");
  EXPECT_EQ(Request(games2), "\"" + games2 + "\",GROUP1.GRP,0\r\n");
  // Texts are stored as UTF-8 on the host.
  std::ifstream in(win::ProgmanStatePath());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find(u8"编辑器"), std::string::npos);
}

TEST_F(ProgmanTest, RefusesWhatItCannotDo) {
  ASSERT_EQ(Exec("[CreateGroup(G)][AddItem(a.exe,A)]"), win::DMLERR_NO_ERROR);
  // G exists and is current, so each text fails for its own reason and not for want of a group.
  // The ten-argument AddItem is one over the nine that a full item takes.
  const char* refused[] = {
      "[DeleteItem(Missing)]",
      "[DeleteGroup(Missing)]",
      "[ShowGroup(Missing,5)]",
      "[ShowGroup(G)]",           // no show command
      "[ShowGroup(G,x)]",         // not a number
      "[AddItem()]",              // no command line
      "[AddItem(a.exe,A,,x)]",    // icon index not a number
      "[AddItem(a.exe,A,,0,5)]",  // x without y
      "[AddItem(1,2,3,4,5,6,7,8,9,10)]",
      "[ExitProgman(1)]",  // unknown
      "[CreateGroup(G)",   // malformed
      "[CreateGroup(\"\")]",
  };
  // Compared again after each refused text, so a change to G is reported against the text that
  // caused it.
  const std::string before = Request("G");
  for (const char* text : refused) {
    EXPECT_EQ(Exec(text), win::DMLERR_NOTPROCESSED) << text;
    EXPECT_EQ(Request("G"), before) << text;
  }
  std::string reply;
  EXPECT_FALSE(win::ProgmanRequest("Missing", reply));
}

TEST_F(ProgmanTest, ATextStopsAtItsFirstFailingCommand) {
  // There is no rollback: a.exe, added before the failing DeleteItem, stays, and b.exe after it is
  // never reached, hence a count of 1.
  EXPECT_EQ(Exec("[CreateGroup(G)][AddItem(a.exe)][DeleteItem(nope)][AddItem(b.exe)]"),
            win::DMLERR_NOTPROCESSED);
  EXPECT_EQ(Request("G"), "\"G\",G.GRP,1\r\n\"a\",\"a.exe\",,,,,0,0,0\r\n");
  // A malformed text does nothing at all.
  EXPECT_EQ(Exec("[AddItem(c.exe)][AddItem(\"d.exe)]"), win::DMLERR_NOTPROCESSED);
  EXPECT_EQ(Request("G"), "\"G\",G.GRP,1\r\n\"a\",\"a.exe\",,,,,0,0,0\r\n");
}

TEST_F(ProgmanTest, ReplaceItemKeepsThePlaceForTheNextAddItem) {
  ASSERT_EQ(Exec("[CreateGroup(G)][AddItem(a.exe,A)][AddItem(b.exe,B)][AddItem(c.exe,C)]"),
            win::DMLERR_NO_ERROR);
  ASSERT_EQ(Exec("[ReplaceItem(b)]"), win::DMLERR_NO_ERROR);
  // This failure must not disturb the place remembered by the first ReplaceItem, which the next
  // text relies on.
  EXPECT_EQ(Exec("[ReplaceItem(b)]"), win::DMLERR_NOTPROCESSED);  // gone now
  // CreateGroup on an existing group keeps its items and selects it. The first AddItem then fills
  // the gap between A and C, and the second goes to the end because the place is used up.
  ASSERT_EQ(Exec("[CreateGroup(G)][AddItem(new.exe,B)][AddItem(d.exe,D)]"), win::DMLERR_NO_ERROR);
  EXPECT_EQ(Request("G"),
            "\"G\",G.GRP,4\r\n\"A\",\"a.exe\",,,,,0,0,0\r\n\"B\",\"new.exe\",,,,,0,0,0\r\n"
            "\"C\",\"c.exe\",,,,,0,0,0\r\n\"D\",\"d.exe\",,,,,0,0,0\r\n");
}

TEST_F(ProgmanTest, DeletingTheLastGroupLeavesNoStateFile) {
  const std::string snapshot = win::MachineSnapshot();
  // Leaves G present but empty; the state file has to stay as long as a group is in it.
  ASSERT_EQ(Exec("[CreateGroup(G)][AddItem(a.exe)][ShowGroup(G,5)][DeleteItem(a)]"),
            win::DMLERR_NO_ERROR);
  EXPECT_TRUE(std::filesystem::exists(win::ProgmanStatePath()));
  ASSERT_EQ(Exec("[DeleteGroup(\"g\")]"), win::DMLERR_NO_ERROR);
  EXPECT_FALSE(std::filesystem::exists(win::ProgmanStatePath()));
  EXPECT_EQ(win::MachineSnapshot(), snapshot);
  // The conversation outlives its current group, so a deleted group must be noticed here and not
  // brought back by the AddItem.
  EXPECT_EQ(Exec("[AddItem(b.exe)]"), win::DMLERR_NOTPROCESSED);  // its group is gone
}

TEST_F(ProgmanTest, ADamagedStateFileIsNeitherReadNorOverwritten) {
  std::ofstream(win::ProgmanStatePath()) << "{\"groups\": [";
  // Creating a group means reading the stored ones first; when that fails, nothing may be written
  // over the file.
  EXPECT_EQ(Exec("[CreateGroup(G)]"), win::DMLERR_NOTPROCESSED);
  std::string reply;
  EXPECT_FALSE(win::ProgmanRequest("GROUPS", reply));
  std::ifstream in(win::ProgmanStatePath());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"groups\": [");
}

// A field of the wrong kind or a number beyond int is refused naming the file and the field,
// never read as some other number; the file stays as it was.
TEST_F(ProgmanTest, AFieldBeyondItsKindIsRefusedByName) {
  // Builds a state file with one valid item and splices the given text in after its command, so
  // the text has to begin with a comma.
  auto store = [](const std::string& item) {
    return R"({"groups": [{"name": "G", "file": "G.GRP", "items": [{"name": "A", )"
           R"("command": "a.exe")" +
           item + "}]}]}";
  };
  struct Case {
    std::string text, words;
  };
  // The two large integers lie just one step outside int: 2147483647 and -2147483648 are the last
  // accepted values. Groups and items are counted from 1 in the messages.
  const Case cases[] = {
      {store(R"(, "hotkey": 1e30)"), "group 1: item 1: \"hotkey\" is not a whole number"},
      {store(R"(, "hotkey": 2147483648)"), "\"hotkey\" is not a whole number"},
      {store(R"(, "iconIndex": -2147483649)"), "\"iconIndex\" is not a whole number"},
      {store(R"(, "iconIndex": 1.5)"), "\"iconIndex\" is not a whole number"},
      {store(R"(, "position": [1, 1e30])"), "\"position\" y is not a whole number"},
      {store(R"(, "position": [1])"), "\"position\" is not a list of two numbers"},
      {store(R"(, "minimize": 1)"), "\"minimize\" is not true or false"},
      {store(R"(, "icon": 5)"), "\"icon\" is not a text"},
      {R"({"groups": [{"name": "G", "items": []}]})", "group 1: \"file\" is missing"},
      {R"({"groups": {}})", "\"groups\" is not a list"},
      {"{\"groups\": [", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Opening truncates the previous case's content, and the temporary stream closes at the end of
    // the statement, so the text is on disk before it is read.
    std::ofstream(win::ProgmanStatePath()) << c.text;
    try {
      win::ReadProgmanGroups();
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the start, so the message has to begin with the
      // file's path.
      EXPECT_EQ(message.rfind(win::ProgmanStatePath() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.words), std::string::npos) << message;
    }
    win::ProgmanGroups groups;
    // The same bad file seen by three callers: ReadProgmanGroups throws, LoadProgmanGroups returns
    // false, and a command reports not processed.
    EXPECT_FALSE(win::LoadProgmanGroups(groups));
    EXPECT_EQ(Exec("[CreateGroup(H)]"), win::DMLERR_NOTPROCESSED);
    std::ifstream in(win::ProgmanStatePath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
  }
  // The extremes of int are read as they stand.
  std::ofstream(win::ProgmanStatePath())
      << store(R"(, "hotkey": 2147483647, "iconIndex": -2147483648, "position": [0, -1])");
  const win::ProgmanGroups groups = win::ReadProgmanGroups();
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].items.size(), 1u);
  EXPECT_EQ(groups[0].items[0].hotkey, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(groups[0].items[0].iconIndex, -2147483647 - 1);
  EXPECT_EQ(groups[0].items[0].y, -1);
}

TEST_F(ProgmanTest, ProcessesAddingAtOnceLoseNothing) {
  ASSERT_EQ(Exec("[CreateGroup(G)]"), win::DMLERR_NO_ERROR);
  constexpr int kProcesses = 3, kItems = 15;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      // A new conversation has no current group, which is why each text below starts with
      // ShowGroup before its AddItem.
      win::ProgmanConversation conv;
      int failures = 0;
      for (int i = 0; i < kItems; ++i) {
        const std::string text =
            "[ShowGroup(G,5)][AddItem(x.exe,I" + std::to_string(p) + "_" + std::to_string(i) + ")]";
        failures += win::ProgmanExecute(conv, text) != win::DMLERR_NO_ERROR;
      }
      // The exit status carries the failure count, at most 15, to the parent. _exit keeps the
      // child from running the parent's exit handlers or the rest of the test.
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 3 processes times 15 items make 45. A writer saving over a state it had read before another's
  // save would lose items and lower the count. The 14 characters are the header line with its line
  // end.
  EXPECT_EQ(Request("G").substr(0, 14), "\"G\",G.GRP,45\r\n");
}

}  // namespace
