/*
 * Draws widgets into images and compares these with stored PNG files, pixel by pixel. The
 * application object has to exist before a widget is made, so a test calls EnsureTestApplication
 * first, then RenderWidget, and hands the image to MatchesGolden. An environment variable turns
 * the comparison into writing the reference; otherwise a failed comparison saves the rendered
 * image and names its path in the message.
 */
#include "golden.h"

#include <sys/stat.h>

#include <QDir>
#include <QWidget>
#include <cstdlib>

#include "forms/app/application.h"

namespace {

// The value has to be exactly "1"; an empty value or "0" leaves the comparison on.
bool UpdateRequested() {
  const char* v = std::getenv("ANZHUANG_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

QString GoldenPath(const std::string& name) {
  return QString::fromStdString(std::string(ANZHUANG_TEST_DATA) + "/golden/" + name + ".png");
}

}  // namespace

void EnsureTestApplication() {
  static forms::TApplication* app = nullptr;
  if (app) return;
  // Has to come before the application is constructed, since Qt picks its platform then. The last
  // argument 0 keeps a platform that is already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    // The user id in the name keeps users of the same host apart, and mode 0700 closes the
    // directory to others.
    std::string dir = "/tmp/anzhuang-runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  // Static because Qt needs argc and argv to stay valid for as long as the application object
  // lives.
  static int argc = 1;
  static char arg0[] = "tests";
  static char* argv[] = {arg0, nullptr};
  // Left alive until the process ends: the tests' forms and Qt's clean-up outlive main.
  app = new forms::TApplication(argc, argv);
  app->SetTitle("Setup");
}

QImage RenderWidget(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);  // what the widget leaves unpainted shows
  widget->render(&image);
  return image;
}

testing::AssertionResult MatchesGolden(const QImage& rendered, const std::string& name) {
  // Both images are brought to the same format, so that a difference in how they are stored does
  // not count as a difference in pixels.
  QImage image = rendered.convertToFormat(QImage::Format_RGB32);
  QString path = GoldenPath(name);
  if (UpdateRequested()) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG"))
      return testing::AssertionFailure() << "cannot write " << path.toStdString();
    return testing::AssertionSuccess() << "updated " << path.toStdString();
  }
  // Called only while a failure message is being put together, so a match leaves no file behind.
  auto keepActual = [&]() {
    const char* tmp = std::getenv("TMPDIR");
    QString dir = QString::fromLocal8Bit(tmp && *tmp ? tmp : "/tmp") + "/anzhuang-golden";
    QDir().mkpath(dir);
    QString out = dir + "/" + QString::fromStdString(name) + ".png";
    image.save(out, "PNG");
    return out.toStdString();
  };
  QImage golden(path);
  // A null image means that the file is missing or could not be read as a picture.
  if (golden.isNull())
    return testing::AssertionFailure()
           << "no golden image " << path.toStdString() << " (rendered: " << keepActual()
           << "); run with ANZHUANG_UPDATE_GOLDEN=1 to create it";
  golden = golden.convertToFormat(QImage::Format_RGB32);
  // Checked before the loop, which uses the same coordinates in both images.
  if (golden.size() != image.size())
    return testing::AssertionFailure()
           << name << ": size " << image.width() << "x" << image.height() << ", golden "
           << golden.width() << "x" << golden.height() << " (rendered: " << keepActual() << ")";
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != golden.pixel(x, y)) {
        // The count is 0 only at the first difference, so the position kept is the topmost one
        // and, in that row, the leftmost.
        if (differing++ == 0) firstX = x, firstY = y;
      }
  if (differing == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << name << ": " << differing << " pixels differ, the first at (" << firstX << ", "
         << firstY << ") (rendered: " << keepActual() << ")";
}
