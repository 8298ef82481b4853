#include "forms/dialogs/messagebox.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "forms/core/hooks.h"
#include "forms/dialogs/messageboxdialog.h"

namespace forms {

namespace {

const char* pendingKind = nullptr;

}  // namespace

TMessageKindScope::TMessageKindScope(const char* kind) : previous_(pendingKind) {
  pendingKind = kind;
}

TMessageKindScope::~TMessageKindScope() {
  pendingKind = previous_;
}

int MessageBoxA(QWidget* owner, const std::string& text, const std::string& caption,
                unsigned flags) {
  const char* kind = pendingKind;
  pendingKind = nullptr;  // the kind belongs to this box only

  TMessageBoxDialog dialog(owner, text, caption, flags);
  // A listener (a script) answers the box or lets its default button answer it; without
  // one the box waits for the user.
  TBoxAnswer decided = AskMessageBoxAnswer({caption, text, flags});
  int result = 0;
  if (decided.Id) {
    QPointer<TMessageBoxDialog> d(&dialog);
    int id = decided.Id;
    QTimer::singleShot(0, &dialog, [d, id] {
      if (d) d->done(id);
    });
  }
  result = dialog.exec();
  if (result == 0) result = decided.Id ? decided.Id : DefaultButtonId(flags);

  TMessageBoxRecord record;
  record.Kind = kind ? kind : "";
  record.Icon = IconName(flags);
  record.Caption = caption;
  record.Text = text;
  record.Buttons = ButtonSetName(flags);
  record.Answer = ButtonName(result);
  record.By = decided.Id ? decided.By : "user";
  NotifyMessageBoxAnswered(record);
  return result;
}

}  // namespace forms
