/*
 * Gives numbered access to the emulated process's command line; each call parses the tail again
 * from its start, and an empty argument marks the end.
 */
#include "common/cmdline.h"

#include "platform/kernel32/sysinfo.h"

std::string CommandTail() {
  return CommandTailOf(win::GetCommandLineA());
}

int ArgumentCount() {
  std::string tail = CommandTail();
  std::string_view cursor = tail;
  int count = 0;
  while (!NextArgument(cursor).empty())
    ++count;
  return count;
}

std::string ArgumentAt(int index) {
  if (index == 0) {
    char buffer[win::MAX_PATH + 1] = {};
    win::GetModuleFileNameA(0, buffer, win::MAX_PATH);
    return buffer;
  }
  std::string tail = CommandTail();
  std::string_view cursor = tail;
  std::string arg;
  // Arguments can only be reached in order. Asking for the third of two stops at the empty one and
  // returns it.
  for (int n = 1; n <= index; ++n) {
    arg = NextArgument(cursor);
    if (arg.empty()) break;
  }
  return index < 0 ? std::string() : arg;
}
