// A descriptor watched by the message loop.
#include "forms/app/readwatch.h"

#include <QSocketNotifier>

namespace forms {

TReadWatch::TReadWatch(int fd, std::function<void()> onReadable)
    : notifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [onReadable = std::move(onReadable)] { onReadable(); });
}

TReadWatch::~TReadWatch() = default;

}  // namespace forms
