/*
 * Decodes the flag word of a message box one masked field at a time: button set, icon and default
 * button. The set and name tables are indexed directly by flag or ID value, so their order must
 * follow those constants.
 */
#include "forms/dialogs/messageboxflags.h"

namespace forms {

namespace {

struct ButtonSet {
  const char* name;
  int ids[3];
  int count;
};

// The row number is the masked type: flags 0x23 give 3, the "yesnocancel" row.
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
  return type < sizeof(kSets) / sizeof(kSets[0]) ? kSets[type] : kSets[0];
}

constexpr const char* kButtonNames[] = {"",      "ok",     "cancel", "abort",
                                        "retry", "ignore", "yes",    "no"};

}  // namespace

// The caller's array needs room for three IDs; entries past the returned count are left untouched.
int ButtonIds(unsigned flags, int ids[3]) {
  const ButtonSet& set = SetOf(flags);
  for (int i = 0; i < set.count; ++i)
    ids[i] = set.ids[i];
  return set.count;
}

int DefaultButtonId(unsigned flags) {
  const ButtonSet& set = SetOf(flags);
  // MB_DEFBUTTON2 becomes index 1, which is IDCANCEL in "okcancel"; MB_DEFBUTTON3 becomes 2,
  // beyond that set, and falls back to IDOK.
  unsigned index = (flags & MB_DEFMASK) >> 8;
  return index < static_cast<unsigned>(set.count) ? set.ids[index] : set.ids[0];
}

const char* ButtonName(int id) {
  return id >= IDOK && id <= IDNO ? kButtonNames[id] : "";
}

int ButtonIdFromName(const std::string& name) {
  // Starting at IDOK skips the empty entry 0, so an empty name matches nothing and returns 0 like
  // an unknown one.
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

}  // namespace forms
