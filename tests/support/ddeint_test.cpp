/*
 * Checks the command texts meant for Program Manager and the DDE client that sends them. The text
 * builders are first compared as plain strings. The fixture tests then open a conversation with
 * PROGMAN as both service and topic, execute such texts and read the result back with RequestText.
 * The remaining tests provoke refusals, time-outs and a missing server, and compare the error
 * messages. String handles and conversations are created from the fixture's dde_, so they have to
 * be gone before it is.
 */
#include "support/ddeint.h"

#include <gtest/gtest.h>

#include <string>

#include "common/exception.h"
#include "platform/base/codepage.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;

// The message of the error f raises, as UTF-8 ("" when it raises none).
template <class F>
std::string ErrorOf(F f) {
  // Only Exception is caught; anything else escapes and fails the test. The message is converted
  // from the ANSI code page so that it can be compared with the UTF-8 literals in this source.
  try {
    f();
  } catch (const Exception& e) {
    return win::AnsiToUtf8(e.Message());
  }
  return "";
}

// The AddItem cases fix the optional parts: a path with a space is trimmed and quoted, the icon
// index is left out when there is no icon file (3 disappears in the first case), and a final true
// adds a trailing 1 behind its empty fields.
TEST(ProgmanCommandText, IsBuiltPieceByPiece) {
  struct Case {
    std::string got, expected;
  } cases[] = {
      {ProgmanCreateGroupCommand("G"), "[CreateGroup(\"G\")]"},
      {ProgmanShowGroupCommand("G"), "[ShowGroup(\"G\",5)]"},
      {ProgmanReplaceItemCommand("I"), "[ReplaceItem(\"I\")]"},
      {ProgmanDeleteItemCommand("G", "I"), "[ShowGroup(\"G\",5)][DeleteItem(\"I\")]"},
      {ProgmanDeleteGroupCommand("G"), "[DeleteGroup(\"G\")]"},
      {ProgmanAddItemCommand("C:\\A\\a.exe", "", "A", "", 3, "", false),
       "[AddItem(C:\\A\\a.exe,\"A\",,,,,)]"},
      {ProgmanAddItemCommand(" C:\\Program Files\\a.exe ", "/p x", "A", "C:\\i.ico", 0, "C:\\W",
                             false),
       "[AddItem(\"C:\\Program Files\\a.exe\" /p x,\"A\",\"C:\\i.ico\",0,,,\"C:\\W\")]"},
      {ProgmanAddItemCommand("a.exe", "", "A", "", 0, "", true), "[AddItem(a.exe,\"A\",,,,,,,1)]"},
      {ProgmanAddItemCommand("a.exe", "", "A", "i.dll", -2, "W", true),
       "[AddItem(a.exe,\"A\",\"i.dll\",-2,,,\"W\",,1)]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.expected);
}

class DDEClientTest : public MachineTest {
 protected:
  TDDE dde_;
};

TEST_F(DDEClientTest, AddItemTextLandsInTheRightArguments) {
  TDDEStringHandle progman(dde_, "PROGMAN");
  TDDEConversation conv(dde_, progman.Handle(), progman.Handle());
  ASSERT_TRUE(dde_.Execute(conv.Handle(), ProgmanCreateGroupCommand("G"), false));
  // The group exists already, and this text creates it again before adding the item. The request
  // below must still show one group with one item.
  const std::string add =
      ProgmanCreateGroupCommand("G") +
      ProgmanAddItemCommand("C:\\Program Files\\a.exe", "/p", "A", "", 0, "C:\\W", true);
  ASSERT_TRUE(dde_.Execute(conv.Handle(), add.c_str(), false));
  TDDEStringHandle group(dde_, "G");
  EXPECT_EQ(RequestText(dde_, conv.Handle(), group.Handle()),
            "\"G\",G.GRP,1\r\n\"A\",\"\"C:\\Program Files\\a.exe\" /p\",C:\\W,,,,0,0,1\r\n");

  // Deleting an item and then the group, as one text each.
  EXPECT_TRUE(dde_.Execute(conv.Handle(), ProgmanDeleteItemCommand("G", "A"), true));
  EXPECT_TRUE(dde_.Execute(conv.Handle(), ProgmanDeleteGroupCommand("G"), true));
  TDDEStringHandle groups(dde_, "GROUPS");
  EXPECT_EQ(RequestText(dde_, conv.Handle(), groups.Handle()), "");
}

TEST_F(DDEClientTest, ARefusalIsFalseWhenAcceptedAndAnErrorOtherwise) {
  TDDEStringHandle progman(dde_, "PROGMAN");
  TDDEConversation conv(dde_, progman.Handle(), progman.Handle());
  const std::string missing = ProgmanDeleteItemCommand("Missing", "I");
  // The last argument decides how a refusal is reported: true returns false, while false raises
  // the error checked next.
  EXPECT_FALSE(dde_.Execute(conv.Handle(), missing, true));
  EXPECT_EQ(ErrorOf([&] { dde_.Execute(conv.Handle(), missing, false); }), "DDE: 命令不能成功");
  // A request for what Program Manager does not have.
  TDDEStringHandle item(dde_, "Missing");
  EXPECT_EQ(ErrorOf([&] { RequestText(dde_, conv.Handle(), item.Handle()); }),
            "DDE: 请求处理事务期间出错 (代码: 16393)");
  EXPECT_EQ(ErrorOf([&] { dde_.CreateStringHandle(""); }), "DDE: 不能建立字符串句柄");
}

TEST_F(DDEClientTest, TimeOutsRaiseWithTheDdemlCode) {
  // Program Manager takes longer than the 7500 ms every transaction waits.
  machine_.SetProfileValue("ddeDelayMs", 8000);
  TDDEStringHandle progman(dde_, "PROGMAN");
  TDDEConversation conv(dde_, progman.Handle(), progman.Handle());
  // Accepting a refusal does not cover a time-out, which raises even with true. Execute and
  // request report different codes for the same delay.
  EXPECT_EQ(ErrorOf([&] { dde_.Execute(conv.Handle(), ProgmanCreateGroupCommand("G"), true); }),
            "DDE: 执行处理事务期间出错 (代码: 16389)");
  EXPECT_EQ(ErrorOf([&] { RequestText(dde_, conv.Handle(), progman.Handle()); }),
            "DDE: 请求处理事务期间出错 (代码: 16386)");
}

TEST_F(DDEClientTest, NoProgramManagerIsAConnectionError) {
  machine_.SetProfileValue("progman", false);
  TDDEStringHandle progman(dde_, "PROGMAN");
  // The constructor itself raises, so the conversation is created inside the lambda.
  EXPECT_EQ(ErrorOf([&] { TDDEConversation conv(dde_, progman.Handle(), progman.Handle()); }),
            "DDE: 不能建立 DDE 连接 (代码: 16394)");
}

TEST_F(DDEClientTest, HandlesAreZeroedWhenReleased) {
  // Uses the raw calls without the wrapper classes, because the test looks at the variables after
  // release; each releasing call must set its handle to null.
  win::HSZ hsz = dde_.CreateStringHandle("PROGMAN");
  win::HCONV conv = dde_.Connect(hsz, hsz);
  win::DWORD size = 0;
  win::LPBYTE data = nullptr;
  win::HDDEDATA handle = nullptr;
  win::HSZ groups = dde_.CreateStringHandle("GROUPS");
  dde_.Request(conv, groups, win::CF_TEXT, size, data, handle);
  EXPECT_NE(handle, nullptr);
  EXPECT_EQ(size, 1u);  // no groups: the terminating 0 only
  // Access to the data ends before its handle is freed, and the conversation is closed before the
  // string it was opened with is released.
  dde_.UnaccessData(handle);
  dde_.FreeDataHandle(handle);
  dde_.FreeStringHandle(groups);
  dde_.Disconnect(conv);
  dde_.FreeStringHandle(hsz);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(groups, nullptr);
  EXPECT_EQ(conv, nullptr);
  EXPECT_EQ(hsz, nullptr);
}

}  // namespace
