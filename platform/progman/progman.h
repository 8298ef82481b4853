// Program Manager's DDE service ("PROGMAN") inside the emulated machine: it carries out the
// command texts of execute transactions on the groups of state/progman.json and answers the
// GROUPS and group requests.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/wintypes.h"

namespace win {

// What Program Manager remembers for one conversation: the current group (the last one
// created or shown), which AddItem, ReplaceItem and DeleteItem work on, and the place an
// item left by ReplaceItem for the next AddItem of that group.
struct ProgmanConversation {
  std::string group;
  std::string replaceGroup;
  std::size_t replaceAt = 0;
  bool replacePending = false;
};

// Carries out the commands of the text in order (CreateGroup, ShowGroup, AddItem,
// ReplaceItem, DeleteItem, DeleteGroup). Returns DMLERR_NO_ERROR when all of them were done,
// DMLERR_NOTPROCESSED for a malformed text (then nothing is done) or at the first command
// that is unknown or cannot be done (those before it stay done).
UINT ProgmanExecute(ProgmanConversation& conversation, const std::string& text);

// The answer to a CF_TEXT request: for "GROUPS" the group names, each followed by CR LF; for
// a group name the line "\"NAME\",FILE.GRP,COUNT" and one line per item
// "\"NAME\",\"COMMAND\",DIRECTORY,ICON,X,Y,INDEX,HOTKEY,MINIMIZE", each ending with CR LF.
// Returns false for any other item.
bool ProgmanRequest(const std::string& item, std::string& reply);

// Makes Program Manager a DDE service of the machine ("PROGMAN", topic "PROGMAN"), running
// when the current machine's profile says so and answering after its "ddeDelayMs".
void RegisterProgmanServer();

}  // namespace win
