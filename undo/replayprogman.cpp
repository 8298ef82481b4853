// Undoing Program Manager items and groups over DDE. Every error is absorbed here, so that a
// Program Manager that is not running changes neither the result nor what the user sees.
#include "support/ddeint.h"
#include "undo/replaycontext.h"

namespace {

// The group description begins with "NAME",FIELD,COUNT: the group is empty when the third
// field starts with the digit 0. A reply of another shape counts as not empty.
bool GroupReplyShowsNoItems(const std::string& reply) {
  std::size_t at = 0;
  for (char mark : {'"', '"', ',', ','}) {
    const std::size_t found = reply.find(mark, at);
    if (found == std::string::npos) return false;
    at = found + 1;
  }
  return at < reply.size() && reply[at] == '0';
}

void Connect(TReplayContext& context) {
  if (!context.ProgmanName) context.ProgmanName = context.Dde.CreateStringHandle("PROGMAN");
  if (!context.Progman)
    context.Progman = context.Dde.Connect(context.ProgmanName, context.ProgmanName);
}

}  // namespace

void UndoProgmanEntry(TReplayContext& context, const TUndoRecord& record) {
  try {
    Connect(context);
    const std::string group = record.String(0);
    const std::string item = record.String(1);
    if (!item.empty()) {
      context.Dde.Execute(context.Progman, ProgmanDeleteItemCommand(group, item), true);
      return;
    }
    bool empty = false;
    {
      TDDEStringHandle groupItem(context.Dde, group);
      empty = GroupReplyShowsNoItems(RequestText(context.Dde, context.Progman, groupItem.Handle()));
    }
    if (empty) context.Dde.Execute(context.Progman, ProgmanDeleteGroupCommand(group), true);
  } catch (...) {
    // Program Manager errors leave no trace; the next record tries to connect again.
  }
}
