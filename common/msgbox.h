// The program's message box: ShowMessageBox and ShowMessageBoxFmt with the four message
// kinds (icon and default caption), keeping the program's forms out of reach and out of the
// topmost band while the box is up.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "forms/dialogs/messagebox.h"

// The MB_ flags and ID results, for the callers of the message box.
using forms::IDABORT;
using forms::IDCANCEL;
using forms::IDIGNORE;
using forms::IDNO;
using forms::IDOK;
using forms::IDRETRY;
using forms::IDYES;
using forms::MB_ABORTRETRYIGNORE;
using forms::MB_DEFBUTTON1;
using forms::MB_DEFBUTTON2;
using forms::MB_DEFBUTTON3;
using forms::MB_ICONERROR;
using forms::MB_ICONEXCLAMATION;
using forms::MB_ICONINFORMATION;
using forms::MB_ICONQUESTION;
using forms::MB_ICONSTOP;
using forms::MB_ICONWARNING;
using forms::MB_OK;
using forms::MB_OKCANCEL;
using forms::MB_RETRYCANCEL;
using forms::MB_YESNO;
using forms::MB_YESNOCANCEL;

enum TMessageKind { mkInfo, mkQuestion, mkExclamation, mkStop };

// The kind's icon flag (MB_ICONINFORMATION, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONSTOP).
unsigned MessageKindIcon(TMessageKind kind);
// The kind's default caption: "Information", "Confirm", "Error", "Error".
std::string MessageKindCaption(TMessageKind kind);
// The kind's name as the transcript writes it ("mkStop").
const char* MessageKindName(TMessageKind kind);

// Shows the text in a modal box owned by the main form; an empty caption takes the kind's
// default. `flags` are MB_ button and default-button flags; the kind's icon flag is or-ed in.
// Returns the button pressed (IDOK ... IDNO). Every form of the application is disabled and
// moved out of the topmost band while the box is up and restored afterwards, also when the
// box raises.
int ShowMessageBox(const std::string& text, const std::string& caption, TMessageKind kind,
                   unsigned flags);

// One argument of ShowMessageBoxFmt: a text for %s or an integer for %d.
using TFormatArg = std::variant<std::string, long long>;

// Formats the text ("%s" texts, "%d" integers, "%%" a percent sign) and shows it with
// ShowMessageBox. A placeholder without a fitting argument raises Exception.
int ShowMessageBoxFmt(const std::string& format, const std::vector<TFormatArg>& args,
                      const std::string& caption, TMessageKind kind, unsigned flags);

// The formatting of ShowMessageBoxFmt on its own.
std::string FormatMessageText(const std::string& format, const std::vector<TFormatArg>& args);
