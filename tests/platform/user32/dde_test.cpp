/*
 * Drives the DDEML client calls against a Program Manager: instances, string handles,
 * conversations, commands, data requests and timeouts. The fixture opens a client instance and a
 * handle for "PROGMAN" before each DdeTest, and Connect, Execute and Request work on those two.
 * Values set on machine_ decide whether Program Manager answers and how long it takes. Reading the
 * last error clears it, so each check must directly follow the call it is about.
 */
#include "platform/user32/dde.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;

// DdeInitializeA refuses a null callback, so a function has to be given; the tests expect nothing
// from it.
win::HDDEDATA Callback(win::UINT, win::UINT, win::HCONV, win::HSZ, win::HSZ, win::HDDEDATA,
                       win::ULONG_PTR, win::ULONG_PTR) {
  return nullptr;
}

class DdeTest : public MachineTest {
 protected:
  // If an assertion fails here, GoogleTest skips the test body but still runs TearDown, which is
  // why TearDown looks at inst_ first.
  void SetUp() override {
    ASSERT_EQ(win::DdeInitializeA(&inst_, Callback, win::APPCMD_CLIENTONLY, 0),
              win::DMLERR_NO_ERROR);
    progman_ = win::DdeCreateStringHandleA(inst_, "PROGMAN", win::CP_WINANSI);
    ASSERT_NE(progman_, nullptr);
  }
  void TearDown() override {
    if (inst_) win::DdeUninitialize(inst_);
  }

  // "PROGMAN" is both the service and the topic, so one handle serves for both.
  win::HCONV Connect() { return win::DdeConnect(inst_, progman_, progman_, nullptr); }
  win::HDDEDATA Execute(win::HCONV conv, std::string text, win::DWORD timeout = 1000,
                        win::DWORD* result = nullptr) {
    // The length includes the terminating NUL. The text is taken by value because the transaction
    // wants a pointer to writable bytes.
    return win::DdeClientTransaction(reinterpret_cast<win::LPBYTE>(text.data()),
                                     static_cast<win::DWORD>(text.size() + 1), conv, nullptr, 0,
                                     win::XTYP_EXECUTE, timeout, result);
  }
  // Sends the item name as a temporary string handle and leaves the outcome in lastError_, where
  // tests must look instead of calling DdeGetLastError. A returned data handle belongs to the
  // caller and lasts until it is freed or the instance is uninitialised.
  win::HDDEDATA Request(win::HCONV conv, const char* item, win::UINT format = win::CF_TEXT,
                        win::DWORD timeout = 1000) {
    win::HSZ hsz = win::DdeCreateStringHandleA(inst_, item, 0);
    win::HDDEDATA data = win::DdeClientTransaction(nullptr, 0, conv, hsz, format, win::XTYP_REQUEST,
                                                   timeout, nullptr);
    const win::UINT error = win::DdeGetLastError(inst_);  // kept across the free
    win::DdeFreeStringHandle(inst_, hsz);
    lastError_ = error;
    return data;
  }

  win::DWORD inst_ = 0;
  win::HSZ progman_ = nullptr;
  win::UINT lastError_ = 0;
};

TEST(DdeInstance, InitializeChecksItsArgumentsAndLastErrorResets) {
  win::DWORD inst = 0;
  EXPECT_EQ(win::DdeInitializeA(nullptr, Callback, 0, 0), win::DMLERR_INVALIDPARAMETER);
  EXPECT_EQ(win::DdeInitializeA(&inst, nullptr, 0, 0), win::DMLERR_INVALIDPARAMETER);
  // The variable must hold 0 on entry, so a leftover value such as 7 is refused.
  inst = 7;
  EXPECT_EQ(win::DdeInitializeA(&inst, Callback, 0, 0), win::DMLERR_INVALIDPARAMETER);
  inst = 0;
  ASSERT_EQ(win::DdeInitializeA(&inst, Callback, win::APPCMD_CLIENTONLY, 0), win::DMLERR_NO_ERROR);
  EXPECT_NE(inst, 0u);
  EXPECT_EQ(win::DdeCreateStringHandleA(inst, "", win::CP_WINANSI), nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst), win::DMLERR_INVALIDPARAMETER);
  EXPECT_EQ(win::DdeGetLastError(inst), win::DMLERR_NO_ERROR);  // read once
  EXPECT_TRUE(win::DdeUninitialize(inst));
  EXPECT_FALSE(win::DdeUninitialize(inst));
  // An instance that has ended still gives an answer here: the error says that it is not
  // initialised.
  EXPECT_EQ(win::DdeGetLastError(inst), win::DMLERR_DLL_NOT_INITIALIZED);
}

TEST_F(DdeTest, StringHandlesAreSharedPerTextAndCounted) {
  // The count goes from 1, taken in SetUp, to 2 here. The first free brings it back to 1, so
  // connecting still works; the next one brings it to 0, and a third is refused.
  win::HSZ lower = win::DdeCreateStringHandleA(inst_, "progman", 0);
  EXPECT_EQ(lower, progman_);  // one handle per text, whatever the case
  EXPECT_TRUE(win::DdeFreeStringHandle(inst_, lower));
  EXPECT_NE(Connect(), nullptr);  // still held by its first count
  EXPECT_TRUE(win::DdeFreeStringHandle(inst_, progman_));
  EXPECT_FALSE(win::DdeFreeStringHandle(inst_, progman_));
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_INVALIDPARAMETER);

  // The limit is 255 characters: 256 are refused here and 255 accepted at the end of the test.
  const std::string tooLong(256, 'x');
  const char* bad[] = {nullptr, "", tooLong.c_str()};
  for (const char* text : bad) {
    EXPECT_EQ(win::DdeCreateStringHandleA(inst_, text, win::CP_WINANSI), nullptr);
    EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_INVALIDPARAMETER);
  }
  // The code page must suit the function: this ANSI call refuses the Unicode one.
  EXPECT_EQ(win::DdeCreateStringHandleA(inst_, "x", win::CP_WINUNICODE), nullptr);
  EXPECT_NE(win::DdeCreateStringHandleA(inst_, std::string(255, 'x').c_str(), 0), nullptr);
}

TEST_F(DdeTest, ConnectsOnlyToARunningProgramManager) {
  win::HSZ other = win::DdeCreateStringHandleA(inst_, "WINWORD", 0);
  EXPECT_EQ(win::DdeConnect(inst_, other, progman_, nullptr), nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_NO_CONV_ESTABLISHED);
  win::HCONV any = win::DdeConnect(inst_, nullptr, nullptr, nullptr);  // 0 matches any name
  EXPECT_NE(any, nullptr);
  EXPECT_TRUE(win::DdeDisconnect(any));
  EXPECT_FALSE(win::DdeDisconnect(any));
  win::CONVCONTEXT context;
  EXPECT_NE(win::DdeConnect(inst_, progman_, progman_, &context), nullptr);
  // The untouched context above is accepted, but a size field that does not fit the structure
  // makes the call fail before any connection is tried.
  context.cb = 3;
  EXPECT_EQ(win::DdeConnect(inst_, progman_, progman_, &context), nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_INVALIDPARAMETER);

  // Instance and string handles stay valid; only the partner is gone, so the error is a failed
  // connection and not a bad parameter.
  machine_.SetProfileValue("progman", false);
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(DdeTest, ExecuteReportsDoneOrRefused) {
  win::HCONV conv = Connect();
  ASSERT_NE(conv, nullptr);
  win::DWORD result = 0;
  EXPECT_NE(Execute(conv, "[CreateGroup(\"G\")]", 1000, &result), nullptr);
  EXPECT_EQ(result, win::DDE_FACK);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_NO_ERROR);
  // The current group belongs to the conversation.
  EXPECT_NE(Execute(conv, "[AddItem(a.exe)]"), nullptr);
  // A new conversation starts without a current group, so the same kind of command that has just
  // worked on the first one is refused.
  win::HCONV second = Connect();
  EXPECT_EQ(Execute(second, "[AddItem(b.exe)]", 1000, &result), nullptr);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_NOTPROCESSED);
  // Only the bytes before the first NUL count.
  std::string text = "[DeleteItem(a)]";
  // The NUL is appended as a single char because a string made from a literal stops at the first
  // NUL. The item "a" is the one added as a.exe above, named after the file without its extension.
  text += '\0';
  text += "junk";
  EXPECT_NE(Execute(conv, text), nullptr);

  win::DdeDisconnect(conv);
  EXPECT_EQ(Execute(conv, "[ShowGroup(G,5)]"), nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(DdeTest, RequestsGiveTextDataHandles) {
  win::HCONV conv = Connect();
  // One string may carry several commands, run from left to right. A is created last and is
  // therefore the current group that receives x.exe.
  ASSERT_NE(Execute(conv, "[CreateGroup(B)][CreateGroup(A)][AddItem(x.exe)]"), nullptr);
  win::HDDEDATA data = Request(conv, "GROUPS");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(lastError_, win::DMLERR_NO_ERROR);
  win::DWORD size = 0;
  win::LPBYTE bytes = win::DdeAccessData(data, &size);
  ASSERT_NE(bytes, nullptr);
  // Seven bytes are six characters plus the NUL, which the reported size includes. A comes before
  // B although B was created first.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), std::string("A\r\nB\r\n", 7));
  EXPECT_TRUE(win::DdeUnaccessData(data));
  EXPECT_TRUE(win::DdeFreeDataHandle(data));
  EXPECT_EQ(win::DdeAccessData(data, &size), nullptr);

  // The group is found whatever the case of its name. The first line of the reply gives its name,
  // group file and item count, followed by a line for the item.
  data = Request(conv, "a");
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(win::DdeAccessData(data, nullptr)),
               "\"A\",A.GRP,1\r\n\"x\",\"x.exe\",,,,,0,0,0\r\n");

  struct Refused {
    const char* item;
    win::UINT format;
  } refused[] = {{"Missing", win::CF_TEXT}, {"GROUPS", 13}};
  for (const auto& r : refused) {
    EXPECT_EQ(Request(conv, r.item, r.format), nullptr) << r.item;
    EXPECT_EQ(lastError_, win::DMLERR_NOTPROCESSED) << r.item;
  }
  // A poke is a known transaction that Program Manager does not handle, hence "not processed". The
  // unknown type and the asynchronous timeout below are rejected as bad parameters instead.
  EXPECT_EQ(win::DdeClientTransaction(nullptr, 0, conv, progman_, win::CF_TEXT, win::XTYP_POKE,
                                      1000, nullptr),
            nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_NOTPROCESSED);
  EXPECT_EQ(
      win::DdeClientTransaction(nullptr, 0, conv, progman_, win::CF_TEXT, 0x1234, 1000, nullptr),
      nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_INVALIDPARAMETER);
  EXPECT_EQ(Execute(conv, "[ShowGroup(A,5)]", win::TIMEOUT_ASYNC), nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_INVALIDPARAMETER);

  // Uninitialising frees the instance's handles.
  EXPECT_TRUE(win::DdeUninitialize(inst_));
  // Zero keeps TearDown from uninitialising the instance a second time.
  inst_ = 0;
  EXPECT_EQ(win::DdeAccessData(data, nullptr), nullptr);
  EXPECT_FALSE(win::DdeDisconnect(conv));
}

TEST_F(DdeTest, ASlowProgramManagerTimesOut) {
  // Each answer now takes 20 ms, so a limit of 10 ms runs out while 1000 ms is ample. Connecting
  // still succeeds, and commands and requests report different timeout errors.
  machine_.SetProfileValue("ddeDelayMs", 20);
  win::HCONV conv = Connect();
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(Execute(conv, "[CreateGroup(G)]", 10), nullptr);
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_EXECACKTIMEOUT);
  EXPECT_EQ(Request(conv, "GROUPS", win::CF_TEXT, 10), nullptr);
  EXPECT_EQ(lastError_, win::DMLERR_DATAACKTIMEOUT);
  // The command that timed out was not carried out; with time enough it is.
  EXPECT_EQ(Execute(conv, "[ShowGroup(G,5)]", 1000), nullptr);
  // The refusal comes from Program Manager itself, within the time limit: it knows no group G.
  EXPECT_EQ(win::DdeGetLastError(inst_), win::DMLERR_NOTPROCESSED);
  EXPECT_NE(Execute(conv, "[CreateGroup(G)]", 1000), nullptr);
}

}  // namespace
