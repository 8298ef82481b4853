// What every install step shares for the user's say: the cancel check points and the
// Abort/Retry/Ignore question for an entry that failed.
#pragma once

#include <functional>
#include <string>

// A cancel check point. Raises the silent abort (EAbort) when the user has confirmed leaving
// setup (InstallForm's CancelRequested); otherwise handles the pending messages of the
// program's windows (so the window paints and the Cancel button, Esc and the close box are
// served) and then tests again. Without a progress window it only handles the messages.
// Posted messages are handled at every point; input and timers at the first point a few
// milliseconds after they were last handled (TApplication::ProcessMessagesAtCheckPoint).
void CheckForCancel();

// Shows text + a blank line + instruction in a box of kind mkExclamation with the buttons
// Abort, Retry and Ignore (default caption). Retry returns false, Ignore true; Abort (and
// any other answer) raises the silent abort. Callers repeat the entry while it returns false.
bool AskAbortRetryIgnore(const std::string& text, const std::string& instruction);

// Tests put in a function that runs at the start of every CheckForCancel, before the
// messages are handled (for example to close the window at the n-th check point). Returns
// the previous one; an empty function removes it.
using TCancelCheckHook = std::function<void()>;
TCancelCheckHook SetCancelCheckHook(TCancelCheckHook hook);
