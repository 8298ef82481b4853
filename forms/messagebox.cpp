/*
 * Shows a modal message box, answered by the user or by a script, and records it in the
 * transcript. The flags are split into button set, default button and icon by the helpers, whose
 * names for them also go into the record. TMessageKindScope leaves a kind in pendingKind, which
 * the next MessageBoxA takes.
 */
#include "forms/messagebox.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "forms/automation.h"
#include "forms/messageboxdialog.h"
#include "forms/transcript.h"

namespace forms {

namespace {

// Null when no kind is waiting. Only the pointer is kept, so the string must outlive its use.
const char* pendingKind = nullptr;

struct ButtonSet {
  const char* name;
  int ids[3];
  int count;
};

// Indexed by the MB_TYPEMASK bits, so the order must follow the Windows values from MB_OK (0) to
// MB_RETRYCANCEL (5).
constexpr ButtonSet kSets[] = {
    {"ok", {IDOK}, 1},
    {"okcancel", {IDOK, IDCANCEL}, 2},
    {"abortretryignore", {IDABORT, IDRETRY, IDIGNORE}, 3},
    {"yesnocancel", {IDYES, IDNO, IDCANCEL}, 3},
    {"yesno", {IDYES, IDNO}, 2},
    {"retrycancel", {IDRETRY, IDCANCEL}, 2},
};

const ButtonSet& SetOf(unsigned flags) {
  unsigned type = flags & MB_TYPEMASK;
  // An unknown type falls back to the plain OK box.
  return type < sizeof(kSets) / sizeof(kSets[0]) ? kSets[type] : kSets[0];
}

// Indexed by button id, IDOK (1) to IDNO (7); 0 is no button.
constexpr const char* kButtonNames[] = {"",      "ok",     "cancel", "abort",
                                        "retry", "ignore", "yes",    "no"};

}  // namespace

TMessageKindScope::TMessageKindScope(const char* kind) : previous_(pendingKind) {
  pendingKind = kind;
}

// Putting back the earlier kind lets scopes nest.
TMessageKindScope::~TMessageKindScope() {
  pendingKind = previous_;
}

int ButtonIds(unsigned flags, int ids[3]) {
  const ButtonSet& set = SetOf(flags);
  for (int i = 0; i < set.count; ++i)
    ids[i] = set.ids[i];
  return set.count;
}

int DefaultButtonId(unsigned flags) {
  const ButtonSet& set = SetOf(flags);
  // MB_DEFBUTTON2 is 0x100, which gives index 1. An index past the set, such as the third button
  // of a yes/no box, falls back to the first.
  unsigned index = (flags & MB_DEFMASK) >> 8;
  return index < static_cast<unsigned>(set.count) ? set.ids[index] : set.ids[0];
}

const char* ButtonName(int id) {
  return id >= IDOK && id <= IDNO ? kButtonNames[id] : "";
}

int ButtonIdFromName(const std::string& name) {
  // Starting at IDOK keeps an empty name from matching entry 0.
  for (int id = IDOK; id <= IDNO; ++id)
    if (name == kButtonNames[id]) return id;
  return 0;
}

const char* ButtonSetName(unsigned flags) {
  return SetOf(flags).name;
}

const char* IconName(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return "stop";
    case MB_ICONQUESTION:
      return "question";
    case MB_ICONEXCLAMATION:
      return "exclamation";
    case MB_ICONASTERISK:
      return "information";
  }
  return "none";
}

int MessageBoxA(QWidget* owner, const std::string& text, const std::string& caption,
                unsigned flags) {
  const char* kind = pendingKind;
  pendingKind = nullptr;  // the kind belongs to this box only

  TMessageBoxDialog dialog(owner, text, caption, flags);
  // A script answers the box (or lets its default button answer it); without a script the
  // box waits for the user.
  TBoxAnswer decided = AutomationAnswerFor(caption, text, flags);
  int result = 0;
  if (decided.Id) {
    QPointer<TMessageBoxDialog> d(&dialog);
    int id = decided.Id;
    // Queued, because done must run inside exec's event loop; called before exec it would have no
    // loop to end.
    QTimer::singleShot(0, &dialog, [d, id] {
      if (d) d->done(id);
    });
  }
  result = dialog.exec();
  // 0 is no button id, so the scripted answer or else the default button stands in for it.
  if (result == 0) result = decided.Id ? decided.Id : DefaultButtonId(flags);

  TMessageBoxRecord record;
  record.Kind = kind ? kind : "";
  record.Icon = IconName(flags);
  record.Caption = caption;
  record.Text = text;
  record.Buttons = ButtonSetName(flags);
  record.Answer = ButtonName(result);
  record.By = decided.Id ? decided.By : "user";
  RecordMessageBox(record);
  return result;
}

}  // namespace forms
