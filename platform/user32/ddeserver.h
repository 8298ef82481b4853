// The server side of the machine's DDE: the services that run inside the machine (Program
// Manager) register here, and the client calls of dde.h reach them by service and topic name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/wintypes.h"

namespace win {

// One conversation as the service keeps it.
class DdeServerConversation {
 public:
  virtual ~DdeServerConversation() = default;
  // Carries out the command text of an execute transaction: DMLERR_NO_ERROR when it was done,
  // DMLERR_NOTPROCESSED when the service refused it.
  virtual UINT Execute(const std::string& command) = 0;
  // The CF_TEXT answer to a request for the item; false when the service has no such item.
  virtual bool Request(const std::string& item, std::string& reply) = 0;
};

struct DdeServer {
  std::string service;  // names are compared without regard to case
  std::string topic;
  // Whether the service runs on the current machine now; a client cannot reach it otherwise.
  std::function<bool()> running;
  // How long the service takes to answer a transaction, in milliseconds.
  std::function<long()> answerDelayMs;
  std::function<std::unique_ptr<DdeServerConversation>()> connect;
};

// Adds a service (one of the same service name registered before is replaced).
void RegisterDdeServer(DdeServer server);

}  // namespace win
