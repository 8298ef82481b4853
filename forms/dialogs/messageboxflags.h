// MessageBoxA's flags and results: the button sets, icons, default buttons and modality,
// the button IDs, and their names as the transcript and the script write them.
#pragma once

#include <string>

namespace forms {

constexpr unsigned MB_OK = 0x00000000;
constexpr unsigned MB_OKCANCEL = 0x00000001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x00000002;
constexpr unsigned MB_YESNOCANCEL = 0x00000003;
constexpr unsigned MB_YESNO = 0x00000004;
constexpr unsigned MB_RETRYCANCEL = 0x00000005;
constexpr unsigned MB_TYPEMASK = 0x0000000F;

constexpr unsigned MB_ICONHAND = 0x00000010;
constexpr unsigned MB_ICONQUESTION = 0x00000020;
constexpr unsigned MB_ICONEXCLAMATION = 0x00000030;
constexpr unsigned MB_ICONASTERISK = 0x00000040;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0x000000F0;

constexpr unsigned MB_DEFBUTTON1 = 0x00000000;
constexpr unsigned MB_DEFBUTTON2 = 0x00000100;
constexpr unsigned MB_DEFBUTTON3 = 0x00000200;
constexpr unsigned MB_DEFBUTTON4 = 0x00000300;
constexpr unsigned MB_DEFMASK = 0x00000F00;

constexpr unsigned MB_APPLMODAL = 0x00000000;
constexpr unsigned MB_SYSTEMMODAL = 0x00001000;
constexpr unsigned MB_TASKMODAL = 0x00002000;
constexpr unsigned MB_SETFOREGROUND = 0x00010000;
constexpr unsigned MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The buttons of a button set (MB_OK ... MB_RETRYCANCEL) in Windows' order, as IDs; an
// unknown set counts as MB_OK.
int ButtonIds(unsigned flags, int ids[3]);
// The button that MB_DEFBUTTONn selects (the first one when n is beyond the set).
int DefaultButtonId(unsigned flags);
// Names used by the transcript and the script: "ok" ... "no"; "okcancel" ...; "stop" ....
const char* ButtonName(int id);
int ButtonIdFromName(const std::string& name);
const char* ButtonSetName(unsigned flags);
const char* IconName(unsigned flags);

}  // namespace forms
