// The leave-setup question, asked when the user closes the background window before the
// installation or cancels the installation itself.
#pragma once

// Asks "退出安装" (Yes/No, No the default); true when the user answered Yes.
bool AskLeaveSetup();
// Whether the question was answered Yes in this run: setup then ends as cancelled.
bool LeaveConfirmed();
