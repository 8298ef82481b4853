// The Program Manager DDE client: TDDE over the DDE management library, with errors raised
// as Chinese messages, and the Program Manager command texts the program sends.
#pragma once

#include <string>

#include "platform/user32/dde.h"

// One DDEML client instance. String, conversation and data handles are owned by the caller,
// who releases them with the operations below (or the guards further down) before the
// instance is destroyed; whatever is left is freed with the instance.
class TDDE {
 public:
  // Time-out of every transaction, in milliseconds.
  static constexpr win::DWORD TransactionTimeout = 7500;

  // Raises "DDE: 不能初始化 DDE (代码: %d)" when DdeInitializeA fails.
  TDDE();
  ~TDDE();
  TDDE(const TDDE&) = delete;
  TDDE& operator=(const TDDE&) = delete;

  win::DWORD Instance() const { return Inst; }

  // Raises "DDE: 不能建立字符串句柄".
  win::HSZ CreateStringHandle(const std::string& text);
  // Frees the handle and sets it to 0.
  void FreeStringHandle(win::HSZ& handle);

  // Raises "DDE: 不能建立 DDE 连接 (代码: %d)" with the last DDE error.
  win::HCONV Connect(win::HSZ service, win::HSZ topic);
  // Ends the conversation and sets it to 0.
  void Disconnect(win::HCONV& conversation);

  // Sends the command text. Returns true when it was carried out, false when Program Manager
  // refused it and acceptRefusal is set; raises "DDE: 命令不能成功" for a refusal that is not
  // accepted and "DDE: 执行处理事务期间出错 (代码: %d)" for any other error.
  bool Execute(win::HCONV conversation, const std::string& command, bool acceptRefusal);
  bool Execute(win::HCONV conversation, const char* command, bool acceptRefusal);

  // Requests the item in the format. dataHandle receives the data handle (also when the access
  // then fails), data and dataSize the bytes and their count. Raises
  // "DDE: 请求处理事务期间出错 (代码: %d)" or "DDE: 访问数据出错 (代码: %d)".
  void Request(win::HCONV conversation, win::HSZ item, win::UINT format, win::DWORD& dataSize,
               win::LPBYTE& data, win::HDDEDATA& dataHandle);
  void UnaccessData(win::HDDEDATA dataHandle);
  // Frees a request's data handle and sets it to 0 (0 is left alone).
  void FreeDataHandle(win::HDDEDATA& dataHandle);

 private:
  win::DWORD Inst = 0;
};

// Guards that release a TDDE handle when they go out of scope (the TDDE must outlive them).
class TDDEStringHandle {
 public:
  TDDEStringHandle(TDDE& dde, const std::string& text)
      : dde_(dde), handle_(dde.CreateStringHandle(text)) {}
  ~TDDEStringHandle() { dde_.FreeStringHandle(handle_); }
  TDDEStringHandle(const TDDEStringHandle&) = delete;
  TDDEStringHandle& operator=(const TDDEStringHandle&) = delete;
  win::HSZ Handle() const { return handle_; }

 private:
  TDDE& dde_;
  win::HSZ handle_;
};

class TDDEConversation {
 public:
  TDDEConversation(TDDE& dde, win::HSZ service, win::HSZ topic)
      : dde_(dde), handle_(dde.Connect(service, topic)) {}
  ~TDDEConversation() { dde_.Disconnect(handle_); }
  TDDEConversation(const TDDEConversation&) = delete;
  TDDEConversation& operator=(const TDDEConversation&) = delete;
  win::HCONV Handle() const { return handle_; }

 private:
  TDDE& dde_;
  win::HCONV handle_;
};

// The text of a request: Request in CF_TEXT, the bytes read as a 0-terminated text, the
// data unaccessed and freed on every path.
std::string RequestText(TDDE& dde, win::HCONV conversation, win::HSZ item);

// Program Manager command texts (G a group name, I an item name).
std::string ProgmanCreateGroupCommand(const std::string& group);
std::string ProgmanShowGroupCommand(const std::string& group);  // show state 5
std::string ProgmanReplaceItemCommand(const std::string& item);
// "[AddItem(" target (quoted when it holds a space), " " parameters when there are any,
// ",\"NAME\"", then ",\"ICONFILE\",INDEX,,," or ",,,,,", "\"DIR\"" when there is a working
// directory, ",,1" when the program is to run minimized, and ")]". The working directory is
// the seventh argument and the minimize flag the ninth.
std::string ProgmanAddItemCommand(const std::string& target, const std::string& parameters,
                                  const std::string& name, const std::string& iconFile,
                                  int iconIndex, const std::string& workingDir, bool runMinimized);
// The show-group command for G followed directly by "[DeleteItem(\"I\")]": one text.
std::string ProgmanDeleteItemCommand(const std::string& group, const std::string& item);
std::string ProgmanDeleteGroupCommand(const std::string& group);
