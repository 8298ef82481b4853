// A window-manager hint on X11 that Qt offers no call for: a window without a task-bar entry
// of its own. Nothing happens on other platforms (offscreen).
#pragma once

class QWidget;

namespace forms {

// Adds _NET_WM_STATE_SKIP_TASKBAR to the top-level window before it is mapped (a window
// manager drops the state when the window is withdrawn, so each show sets it again).
void SetSkipTaskbar(QWidget& window);

}  // namespace forms
