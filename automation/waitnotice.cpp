/*
 * Prints one notice when a message box stays unanswered where nobody can see it. A box coming up
 * starts a timer and its answer stops it; if the timer fires first, Give writes the text to the
 * given stream. This needs an event loop running while the box is up.
 */
#include "automation/waitnotice.h"

#include <QGuiApplication>
#include <QTimer>
#include <utility>

#include "platform/base/codepage.h"

namespace automation {

namespace {

// Long enough that a box a script or a quick user answers never causes the notice.
constexpr std::chrono::milliseconds kNoticeDelay{5000};

}  // namespace

std::string OffscreenWaitText(const std::string& program, const std::string& captionUtf8) {
  return program + ": the message box \"" + captionUtf8 +
         "\" is waiting for an answer on the offscreen platform, where no one can click it; "
         "to run unattended, give the answers in a script (SETUP_SCRIPT=FILE, see "
         "docs/automation.md), or stop " +
         program + " with Ctrl+C";
}

TOffscreenWaitNotice::TOffscreenWaitNotice(std::chrono::milliseconds delay, std::FILE* out,
                                           std::string program)
    : delay_(delay), out_(out), program_(std::move(program)), timer_(new QTimer) {
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Give(); });
  forms::AddListener(this);
}

TOffscreenWaitNotice::~TOffscreenWaitNotice() {
  forms::RemoveListener(this);
}

forms::TBoxAnswer TOffscreenWaitNotice::AnswerMessageBox(const forms::TMessageBoxQuery& box) {
  // Once the notice is out, later boxes no longer start the timer. Until then each new box starts
  // the delay afresh under its own caption.
  if (!given_) {
    caption_ = box.Caption;
    timer_->start(static_cast<int>(delay_.count()));
  }
  // An empty answer: this listener only watches.
  return {};
}

void TOffscreenWaitNotice::MessageBoxAnswered(const forms::TMessageBoxRecord&) {
  timer_->stop();
}

void TOffscreenWaitNotice::Give() {
  if (given_) return;
  given_ = true;
  std::fprintf(out_, "%s\n", OffscreenWaitText(program_, win::AnsiToUtf8(caption_)).c_str());
  // The program is still waiting at this point, so the text must not sit in a buffer.
  std::fflush(out_);
}

// The static pointer keeps a second call from registering another notice.
void StartOffscreenWaitNotice() {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) return;
  // Lives until the process ends: boxes can come until the very end of setup.
  static TOffscreenWaitNotice* notice = new TOffscreenWaitNotice(
      kNoticeDelay, stderr, QCoreApplication::applicationName().toStdString());
  (void)notice;
}

}  // namespace automation
