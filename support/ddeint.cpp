/*
 * Talks to a DDE server as a client through DDEML and builds the bracketed command texts for
 * Program Manager. A TDDE holds the instance identifier used for string handles, connections and
 * error lookup, so it is constructed first and destroyed last. Service and topic handles lead to a
 * conversation, on which Execute sends a command text or Request fetches data. Failures are turned
 * into an Exception, with the DDE code in the text where the message has room for one. The command
 * builders only join strings and do not need an instance.
 */
#include "support/ddeint.h"

#include <cstring>

#include "common/exception.h"
#include "common/pathstr.h"
#include "support/messages.h"

namespace {

// The program serves nothing: every transaction offered to it is answered with 0.
win::HDDEDATA ClientCallback(win::UINT, win::UINT, win::HCONV, win::HSZ, win::HSZ, win::HDDEDATA,
                             win::ULONG_PTR, win::ULONG_PTR) {
  return nullptr;
}

// The DDE texts that carry a code have just a "%d", so the string argument is passed empty.
[[noreturn]] void RaiseCode(TInstallMessage id, long code) {
  throw Exception(FormatInstallMessage(id, std::string(), code));
}

}  // namespace

TDDE::TDDE() {
  // DdeInitializeA creates a new instance only when the identifier is 0 on entry, which the
  // member's initializer provides.
  const win::UINT result = win::DdeInitializeA(&Inst, ClientCallback, win::APPCMD_CLIENTONLY, 0);
  if (result != win::DMLERR_NO_ERROR) {
    Inst = 0;
    RaiseCode(msgDdeInitError, result);
  }
}

TDDE::~TDDE() {
  if (Inst != 0) {
    win::DdeUninitialize(Inst);
    Inst = 0;
  }
}

win::HSZ TDDE::CreateStringHandle(const std::string& text) {
  win::HSZ handle = win::DdeCreateStringHandleA(Inst, text.c_str(), win::CP_WINANSI);
  if (!handle) throw Exception(InstallMessage(msgDdeStringHandleError));
  return handle;
}

void TDDE::FreeStringHandle(win::HSZ& handle) {
  win::DdeFreeStringHandle(Inst, handle);
  handle = nullptr;
}

win::HCONV TDDE::Connect(win::HSZ service, win::HSZ topic) {
  win::HCONV conversation = win::DdeConnect(Inst, service, topic, nullptr);
  if (!conversation) RaiseCode(msgDdeConnectError, win::DdeGetLastError(Inst));
  return conversation;
}

void TDDE::Disconnect(win::HCONV& conversation) {
  win::DdeDisconnect(conversation);
  conversation = nullptr;
}

bool TDDE::Execute(win::HCONV conversation, const std::string& command, bool acceptRefusal) {
  return Execute(conversation, command.c_str(), acceptRefusal);
}

// Blocks until the server answers or TransactionTimeout runs out; a time-out ends in the last
// branch, as an error with its code.
bool TDDE::Execute(win::HCONV conversation, const char* command, bool acceptRefusal) {
  // The text goes with its terminating 0 byte; the outcome is read from the last DDE error,
  // not from the transaction's result.
  win::DdeClientTransaction(reinterpret_cast<win::LPBYTE>(const_cast<char*>(command)),
                            static_cast<win::DWORD>(std::strlen(command) + 1), conversation,
                            nullptr, 0, win::XTYP_EXECUTE, TransactionTimeout, nullptr);
  // DdeGetLastError also resets the stored error, so it is read once and the local serves both the
  // tests and the message.
  const win::UINT error = win::DdeGetLastError(Inst);
  if (error == win::DMLERR_NO_ERROR) return true;
  if (error == win::DMLERR_NOTPROCESSED) {
    if (acceptRefusal) return false;
    throw Exception(InstallMessage(msgDdeCommandFailed));
  }
  RaiseCode(msgDdeExecuteError, error);
}

void TDDE::Request(win::HCONV conversation, win::HSZ item, win::UINT format, win::DWORD& dataSize,
                   win::LPBYTE& data, win::HDDEDATA& dataHandle) {
  // The handle goes to the caller's variable before the data is accessed, so if DdeAccessData
  // fails and this raises, the caller can still free it.
  dataHandle = win::DdeClientTransaction(nullptr, 0, conversation, item, format, win::XTYP_REQUEST,
                                         TransactionTimeout, nullptr);
  if (!dataHandle) RaiseCode(msgDdeRequestError, win::DdeGetLastError(Inst));
  dataSize = 0;
  data = win::DdeAccessData(dataHandle, &dataSize);
  if (!data) RaiseCode(msgDdeAccessDataError, win::DdeGetLastError(Inst));
}

void TDDE::UnaccessData(win::HDDEDATA dataHandle) {
  win::DdeUnaccessData(dataHandle);
}

void TDDE::FreeDataHandle(win::HDDEDATA& dataHandle) {
  if (dataHandle) win::DdeFreeDataHandle(dataHandle);
  dataHandle = nullptr;
}

std::string RequestText(TDDE& dde, win::HCONV conversation, win::HSZ item) {
  win::DWORD size = 0;
  win::LPBYTE data = nullptr;
  win::HDDEDATA handle = nullptr;
  // Holds references to the locals and is set up before Request runs, so its destructor sees
  // whatever Request had filled in when it raised. After a failed access data is still null, and
  // the handle is freed without being unaccessed.
  struct Release {
    TDDE& dde;
    win::HDDEDATA& handle;
    win::LPBYTE& data;
    ~Release() {
      if (data) dde.UnaccessData(handle);
      dde.FreeDataHandle(handle);
    }
  } release{dde, handle, data};
  dde.Request(conversation, item, win::CF_TEXT, size, data, handle);
  const char* text = reinterpret_cast<const char*>(data);
  // The length is bounded by size in case the server sent no terminating 0. The string is copied
  // before the release guard's destructor frees the bytes.
  return std::string(text, strnlen(text, size));
}

std::string ProgmanCreateGroupCommand(const std::string& group) {
  return "[CreateGroup(\"" + group + "\")]";
}

std::string ProgmanShowGroupCommand(const std::string& group) {
  return "[ShowGroup(\"" + group + "\",5)]";
}

std::string ProgmanReplaceItemCommand(const std::string& item) {
  return "[ReplaceItem(\"" + item + "\")]";
}

std::string ProgmanAddItemCommand(const std::string& target, const std::string& parameters,
                                  const std::string& name, const std::string& iconFile,
                                  int iconIndex, const std::string& workingDir, bool runMinimized) {
  // For x.exe, parameters /s, name N, no icon, directory C:\D and minimized, the text becomes
  // [AddItem(x.exe /s,"N",,,,,"C:\D",,1)]. Both icon branches stop just after the comma that opens
  // the seventh argument, so their comma counts must stay as they are for the directory and the
  // flag to land in place.
  std::string text = "[AddItem(" + QuoteIfSpaced(target);
  if (!parameters.empty()) text += " " + parameters;
  text += ",\"" + name + "\"";
  if (!iconFile.empty())
    text += ",\"" + iconFile + "\"," + std::to_string(iconIndex) + ",,,";
  else
    text += ",,,,,";
  if (!workingDir.empty()) text += "\"" + workingDir + "\"";
  if (runMinimized) text += ",,1";
  return text + ")]";
}

std::string ProgmanDeleteItemCommand(const std::string& group, const std::string& item) {
  // DeleteItem names no group and acts on the active one, so the group has to be shown first in
  // the same text.
  return ProgmanShowGroupCommand(group) + "[DeleteItem(\"" + item + "\")]";
}

std::string ProgmanDeleteGroupCommand(const std::string& group) {
  return "[DeleteGroup(\"" + group + "\")]";
}
