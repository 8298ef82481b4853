/*
 * Builds a modal box from a flag word and ends it through done() with a button ID, which becomes
 * the result of exec(). The constructor lays out icon, text and buttons, and works out
 * escapeResult_, the answer for Escape and the close box. While that is 0, reject() leaves the box
 * open, so only a button or Decline() can end it.
 */
#include "forms/dialogs/messageboxdialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "forms/dialogs/messageboxflags.h"
#include "forms/graphics/qtext.h"
#include "forms/widgets/pushbutton.h"

namespace forms {

namespace {

// Button texts of a Chinese Windows, by result (UTF-8).
const char* ButtonText(int id) {
  switch (id) {
    case IDOK:
      return "确定";
    case IDCANCEL:
      return "取消";
    case IDABORT:
      return "中止(&A)";
    case IDRETRY:
      return "重试(&R)";
    case IDIGNORE:
      return "忽略(&I)";
    case IDYES:
      return "是(&Y)";
    case IDNO:
      return "否(&N)";
  }
  return "";
}

// The returned pixmap counts only when any comes back true; for flags without a known icon it is a
// mere filler.
QStyle::StandardPixmap IconPixmap(unsigned flags, bool& any) {
  any = true;
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
      return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION:
      return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK:
      return QStyle::SP_MessageBoxInformation;
  }
  any = false;
  return QStyle::SP_MessageBoxInformation;
}

}  // namespace

TMessageBoxDialog::TMessageBoxDialog(QWidget* owner, const std::string& text,
                                     const std::string& caption, unsigned flags)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("MessageBox"));
  setWindowTitle(ToQString(caption));
  setModal(true);
  // A system-modal box differs here only in staying on top; the modality itself is the same for
  // all.
  if (flags & (MB_TOPMOST | MB_SYSTEMMODAL)) setWindowFlag(Qt::WindowStaysOnTopHint);

  auto* top = new QHBoxLayout;
  top->setSpacing(16);
  bool hasIcon = false;
  QStyle::StandardPixmap pixmap = IconPixmap(flags, hasIcon);
  if (hasIcon) {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Icon"));
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("Text"));
  label->setTextFormat(Qt::PlainText);  // "&" shows as itself
  label->setText(ToQString(text));
  label->setWordWrap(false);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  top->addWidget(label, 1, Qt::AlignVCenter);

  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addStretch(1);
  int ids[3];
  int count = ButtonIds(flags, ids);
  int defaultId = DefaultButtonId(flags);
  for (int i = 0; i < count; ++i) {
    auto* b = new TPlainPushButton(QString::fromUtf8(ButtonText(ids[i])), this);
    b->setObjectName(QString::fromLatin1(ButtonName(ids[i])));
    b->setFixedSize(75, 23);
    b->setAutoDefault(true);
    // A copy per pass gives each button's handler its own ID, independent of the array that ends
    // with the constructor.
    int id = ids[i];
    connect(b, &QPushButton::clicked, this, [this, id] { done(id); });
    row->addWidget(b);
    buttons_.push_back({id, b});
    if (id == IDCANCEL) escapeResult_ = IDCANCEL;
  }
  // A box with only OK has no Cancel to set the answer in the loop. Types above MB_RETRYCANCEL
  // belong here too, because ButtonIds gives them the OK set.
  if ((flags & MB_TYPEMASK) == MB_OK || (flags & MB_TYPEMASK) > MB_RETRYCANCEL)
    escapeResult_ = IDOK;
  row->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(16);
  layout->addLayout(top);
  layout->addLayout(row);
  // The window keeps the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  if (QPushButton* d = Button(defaultId)) {
    d->setDefault(true);
    d->setFocus();
  }
  // Yes/No and Abort/Retry/Ignore have no answer for closing, so the close button is taken away.
  if (!escapeResult_) setWindowFlag(Qt::WindowCloseButtonHint, false);

  // Centred on the owner, or on the screen without one.
  adjustSize();
  // The size must be settled before this point, as centring uses width and height. A hidden owner
  // is ignored in favour of the screen.
  QRect area = owner && owner->isVisible()        ? owner->window()->frameGeometry()
               : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                  : QRect();
  // On a screen 1920 wide the centre is 959, so a box 300 wide starts at 959 - 150 = 809. A box
  // larger than the area starts no further left or up than 0.
  if (area.isValid())
    move(std::max(0, area.center().x() - width() / 2),
         std::max(0, area.center().y() - height() / 2));
}

QPushButton* TMessageBoxDialog::Button(int id) const {
  for (const auto& [bid, b] : buttons_)
    if (bid == id) return b;
  return nullptr;
}

void TMessageBoxDialog::Decline() {
  // Each button set holds at least one of these, so the box does end: Yes/No lacks the first two
  // and answers IDNO. Calling done() directly also works where reject() would do nothing.
  for (int id : {IDCANCEL, IDABORT, IDNO, IDOK})
    if (Button(id)) {
      done(id);
      return;
    }
}

// QDialog sends the close box here too. The base version is not called, since it would end the box
// with 0, which is no button's ID.
void TMessageBoxDialog::reject() {
  if (escapeResult_) done(escapeResult_);
}

void TMessageBoxDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    reject();
    e->accept();
    return;
  }
  // Other keys keep QDialog's handling, such as Enter pressing the default button.
  QDialog::keyPressEvent(e);
}

}  // namespace forms
