/*
 * Runs DDE conversations between the process's client instances and services registered by the
 * emulation, all within the process. One table, guarded by one lock that each public function
 * takes, holds the instances, their handles and the services. A client initialises an instance,
 * makes string handles for the names, connects, and then runs transactions; a request leaves its
 * reply in the table as a data handle to be read and freed. Failures are mostly kept as the
 * instance's last error, which DdeGetLastError reads and resets.
 */
#include "platform/user32/dde.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel32/names.h"
#include "platform/user32/ddeserver.h"

namespace win {

namespace {

constexpr std::size_t kMaxStringHandleText = 255;

struct Instance {
  PFNCALLBACK callback = nullptr;
  DWORD flags = 0;
  UINT lastError = DMLERR_NO_ERROR;
};

// A name shared by repeated creates; count is the number of creates not yet matched by a free.
struct StringEntry {
  DWORD inst;
  std::string text;
  unsigned count;
};

// Holds its server by shared pointer, so replacing the registered service does not end an open
// conversation. served is declared after server and is therefore destroyed before it.
struct Conversation {
  DWORD inst;
  std::shared_ptr<const DdeServer> server;
  std::unique_ptr<DdeServerConversation> served;
};

// The reply of one request, owned by the instance whose conversation asked for it.
struct DataEntry {
  DWORD inst;
  std::vector<BYTE> bytes;
};

// The process's DDEML: instances and the handles they own, all under one lock. Handle values
// are numbers that are never used twice in a process.
struct Table {
  // The lock is not recursive and is held while a service's functions run, so those must not call
  // the DDE functions of this table.
  std::mutex mutex;
  // Instances and handles draw on this one counter. Starting at 0x100 keeps ids apart from the
  // null handle and from TRUE, which a successful execute returns as its handle.
  std::uintptr_t next = 0x100;
  std::map<DWORD, Instance> instances;
  std::map<std::uintptr_t, StringEntry> strings;
  std::map<std::uintptr_t, Conversation> conversations;
  std::map<std::uintptr_t, DataEntry> data;
  std::vector<std::shared_ptr<const DdeServer>> servers;  // the services of the machine

  std::uintptr_t NewId() { return next++; }
  Instance* Find(DWORD inst) {
    auto it = instances.find(inst);
    return it == instances.end() ? nullptr : &it->second;
  }
  // An error about a handle whose instance is not known goes to every instance of the process
  // (normally there is one).
  void FailAll(UINT error) {
    for (auto& [id, instance] : instances)
      instance.lastError = error;
  }
  template <class Map>
  void EraseOf(Map& map, DWORD inst) {
    // erase returns the following entry, so the walk stays valid while entries are removed.
    for (auto it = map.begin(); it != map.end();)
      it = it->second.inst == inst ? map.erase(it) : std::next(it);
  }
};

// Built on first use, so a service can be registered during static initialisation, whatever the
// order of the source files.
Table& Dde() {
  static Table table;
  return table;
}

// The pointer only carries the number and must never be dereferenced.
template <class H>
H ToHandle(std::uintptr_t id) {
  return reinterpret_cast<H>(id);
}
template <class H>
std::uintptr_t FromHandle(H h) {
  return reinterpret_cast<std::uintptr_t>(h);
}

// The instance's string handle's text, or null when the handle is not the instance's.
const std::string* StringOf(Table& t, DWORD inst, HSZ hsz) {
  // A null handle is id 0, which is never in the map, so it also gives null. The result points
  // into the entry and holds only under the lock, until the entry is erased.
  auto it = t.strings.find(FromHandle(hsz));
  return it == t.strings.end() || it->second.inst != inst ? nullptr : &it->second.text;
}

// The running service that answers the names; a null name stands for any.
std::shared_ptr<const DdeServer> FindServer(Table& t, const std::string* service,
                                            const std::string* topic) {
  // The earliest registered match wins, and a server is asked whether it is running only after its
  // names match.
  for (const auto& server : t.servers) {
    if ((!service || NamesEqual(*service, server->service)) &&
        (!topic || NamesEqual(*topic, server->topic)) && server->running())
      return server;
  }
  return nullptr;
}

// TRUE when ok; otherwise the error goes to the instances and the result is FALSE.
BOOL Checked(Table& t, bool ok, UINT error) {
  if (ok) return TRUE;
  t.FailAll(error);
  return FALSE;
}

HDDEDATA Fail(Instance& instance, UINT error) {
  instance.lastError = error;
  return nullptr;
}

}  // namespace

UINT DdeInitializeA(DWORD* idInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD) {
  if (!idInst || *idInst != 0 || !pfnCallback) return DMLERR_INVALIDPARAMETER;
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  const DWORD inst = static_cast<DWORD>(t.NewId());
  t.instances[inst] = Instance{pfnCallback, afCmd, DMLERR_NO_ERROR};
  *idInst = inst;
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD idInst) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  // The instance and its handles go under one lock, so a conversation found in the table always
  // has a live instance. DdeClientTransaction relies on this.
  if (!t.instances.erase(idInst)) return FALSE;
  t.EraseOf(t.strings, idInst);
  t.EraseOf(t.conversations, idInst);
  t.EraseOf(t.data, idInst);
  return TRUE;
}

UINT DdeGetLastError(DWORD idInst) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  Instance* instance = t.Find(idInst);
  if (!instance) return DMLERR_DLL_NOT_INITIALIZED;
  const UINT error = instance->lastError;
  instance->lastError = DMLERR_NO_ERROR;
  return error;
}

HSZ DdeCreateStringHandleA(DWORD idInst, const char* psz, int iCodePage) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  Instance* instance = t.Find(idInst);
  if (!instance) return nullptr;
  if (!psz || !*psz || std::char_traits<char>::length(psz) > kMaxStringHandleText ||
      (iCodePage != 0 && iCodePage != CP_WINANSI)) {
    instance->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  // The map is ordered by id, so the text is searched for entry by entry. The first spelling
  // stays: "Progman" followed by "PROGMAN" gives one handle with count 2 and the text "Progman".
  for (auto& [id, entry] : t.strings) {
    // DDEML keeps one atom per text, whatever its letter case.
    if (entry.inst == idInst && NamesEqual(entry.text, psz)) {
      ++entry.count;
      return ToHandle<HSZ>(id);
    }
  }
  const std::uintptr_t id = t.NewId();
  t.strings[id] = StringEntry{idInst, psz, 1};
  return ToHandle<HSZ>(id);
}

BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  Instance* instance = t.Find(idInst);
  if (!instance) return FALSE;
  auto it = t.strings.find(FromHandle(hsz));
  if (it == t.strings.end() || it->second.inst != idInst) {
    instance->lastError = DMLERR_INVALIDPARAMETER;
    return FALSE;
  }
  // A handle created twice survives the first free and is erased by the second.
  if (--it->second.count == 0) t.strings.erase(it);
  return TRUE;
}

HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  Instance* instance = t.Find(idInst);
  if (!instance) return nullptr;
  const std::string* service = hszService ? StringOf(t, idInst, hszService) : nullptr;
  const std::string* topic = hszTopic ? StringOf(t, idInst, hszTopic) : nullptr;
  // A null name pointer has two causes: a 0 handle, which matches any name, and a handle that is
  // not the instance's. Only the second is an error, hence the test of both handle and pointer.
  if ((hszService && !service) || (hszTopic && !topic) || (pCC && pCC->cb != sizeof(*pCC))) {
    instance->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  std::shared_ptr<const DdeServer> server = FindServer(t, service, topic);
  if (!server) {
    instance->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  const std::uintptr_t id = t.NewId();
  t.conversations[id] = Conversation{idInst, server, server->connect()};
  return ToHandle<HCONV>(id);
}

BOOL DdeDisconnect(HCONV hConv) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  return Checked(t, t.conversations.erase(FromHandle(hConv)) != 0, DMLERR_NO_CONV_ESTABLISHED);
}

HDDEDATA DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt,
                              UINT wType, DWORD dwTimeout, DWORD* pdwResult) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Cleared before any check, so a failed transaction leaves 0 here.
  if (pdwResult) *pdwResult = 0;
  auto conv = t.conversations.find(FromHandle(hConv));
  if (conv == t.conversations.end()) {
    t.FailAll(DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
  }
  const DWORD inst = conv->second.inst;
  Instance& instance = *t.Find(inst);
  // Tested first, as the value would otherwise pass for a time-out of 4294967295 milliseconds.
  if (dwTimeout == TIMEOUT_ASYNC) return Fail(instance, DMLERR_INVALIDPARAMETER);

  std::string item;
  // Arguments are checked before the service's delay, so a bad call fails without waiting. In
  // DDEML a count of 0xFFFFFFFF means that pData is a data handle, which is refused here.
  if (wType == XTYP_EXECUTE) {
    if (!pData || cbData == 0 || cbData == 0xFFFFFFFF)
      return Fail(instance, DMLERR_INVALIDPARAMETER);
  } else if (wType == XTYP_REQUEST) {
    const std::string* name = StringOf(t, inst, hszItem);
    if (!name) return Fail(instance, DMLERR_INVALIDPARAMETER);
    item = *name;
  } else if (wType == XTYP_POKE || wType == XTYP_ADVSTART || wType == XTYP_ADVSTOP) {
    return Fail(instance, DMLERR_NOTPROCESSED);  // the machine's services take no data, no links
  } else {
    return Fail(instance, DMLERR_INVALIDPARAMETER);
  }

  // A service slower than the time-out cannot have answered in time. The emulation knows
  // that at once and does not sit out the time-out; an answer in time takes the service's time.
  const long delay = conv->second.server->answerDelayMs();
  // With a delay of 500, a time-out of 499 fails at once and one of 500 waits and goes on. The
  // test for a positive delay comes first because a negative one would turn huge in the cast.
  if (delay > 0 && static_cast<unsigned long>(delay) > dwTimeout)
    return Fail(instance, wType == XTYP_EXECUTE ? DMLERR_EXECACKTIMEOUT : DMLERR_DATAACKTIMEOUT);
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));

  if (wType == XTYP_EXECUTE) {
    const char* text = reinterpret_cast<const char*>(pData);
    // The text needs no NUL: with cbData 10, a NUL at index 4 gives 4 bytes, and no NUL gives all
    // 10.
    const std::string command(text, std::char_traits<char>::find(text, cbData, '\0')
                                        ? std::char_traits<char>::length(text)
                                        : cbData);
    const UINT result = conv->second.served->Execute(command);
    // The service's own code becomes the last error, on success as well as on refusal.
    instance.lastError = result;
    if (result != DMLERR_NO_ERROR) return nullptr;
    if (pdwResult) *pdwResult = DDE_FACK;
    return ToHandle<HDDEDATA>(TRUE);
  }

  std::string reply;
  // Another format fails before the service is asked.
  if (wFmt != CF_TEXT || !conv->second.served->Request(item, reply))
    return Fail(instance, DMLERR_NOTPROCESSED);
  const std::uintptr_t id = t.NewId();
  DataEntry& entry = t.data[id] = DataEntry{inst, std::vector<BYTE>(reply.begin(), reply.end())};
  // The NUL is counted in the data size: a reply of "OK" is 3 bytes.
  entry.bytes.push_back(0);
  instance.lastError = DMLERR_NO_ERROR;
  return ToHandle<HDDEDATA>(id);
}

void RegisterDdeServer(DdeServer server) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto shared = std::make_shared<const DdeServer>(std::move(server));
  for (auto& entry : t.servers) {
    // Only the service name is compared, so a second registration replaces the first even under
    // another topic, and keeps its place in the search order.
    if (NamesEqual(entry->service, shared->service)) {
      entry = shared;
      return;
    }
  }
  t.servers.push_back(shared);
}

LPBYTE DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.data.find(FromHandle(hData));
  if (it == t.data.end()) {
    t.FailAll(DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  if (pcbDataSize) *pcbDataSize = static_cast<DWORD>(it->second.bytes.size());
  // The pointer is used after the lock is released. Map entries do not move when others come or
  // go, so it holds until the handle is freed or its instance ends.
  return it->second.bytes.data();
}

BOOL DdeUnaccessData(HDDEDATA hData) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Accesses are not counted; this only checks that the handle exists, and the data stays until it
  // is freed.
  return Checked(t, t.data.count(FromHandle(hData)) != 0, DMLERR_INVALIDPARAMETER);
}

BOOL DdeFreeDataHandle(HDDEDATA hData) {
  Table& t = Dde();
  std::lock_guard<std::mutex> lock(t.mutex);
  return Checked(t, t.data.erase(FromHandle(hData)) != 0, DMLERR_INVALIDPARAMETER);
}

}  // namespace win
