// The wizard's painting: the picture box, the welcome text and the application icon of the
// license and information pages.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

#include "controls/newbevel.h"
#include "forms/graphics/drawtext.h"
#include "resources/embedded.h"
#include "ui/messages.h"
#include "ui/placeholders.h"
#include "ui/wizard.h"

using namespace forms;

namespace {

// The 32 x 32 picture of the application icon (its mask as transparency); null when the
// icon cannot be read.
const QImage& ApplicationIcon32() {
  static const QImage icon = [] {
    const std::string_view file = resources::ApplicationIconFile();
    QByteArray bytes(file.data(), static_cast<int>(file.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    QImage best;
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
      if (i > 0 && !reader.jumpToImage(i)) break;
      QImage image = reader.read();
      if (image.size() == QSize(32, 32)) return image;
      if (best.isNull()) best = image;
    }
    return best;
  }();
  return icon;
}

}  // namespace

void TWizardForm::PicturePaintBoxPaint(TObject*) {
  TCanvas& canvas = PicturePaintBox->Canvas();
  TRect r = PicturePaintBox->ClientRect();
  DrawBevel(canvas, r, bvThinSunken);
  InflateRect(r, -1, -1);
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clTeal;
  canvas.FillRect(r);
  if (WizardBitmap && !WizardBitmap->Empty())
    canvas.Draw((r.Left + r.Right) / 2 - WizardBitmap->Width() / 2,
                (r.Top + r.Bottom) / 2 - WizardBitmap->Height() / 2, *WizardBitmap);
}

void TWizardForm::WelcomeBoxPaint(TObject*) {
  TCanvas& canvas = WelcomeBox->Canvas();
  canvas.Font = WelcomeBox->Font();
  TRect r = WelcomeBox->ClientRect();
  // Filled at every paint: the product's name and title may be read late.
  canvas.DrawText(FillPlaceholders(UiMessage(msgWelcomeText)), r, DT_WORDBREAK | DT_NOPREFIX);
}

void TWizardForm::SetupIconPaint(TObject* Sender) {
  auto* box = dynamic_cast<TPaintBox*>(Sender);
  if (!box || !box->Canvas().Painter()) return;
  const QImage& icon = ApplicationIcon32();
  if (!icon.isNull()) box->Canvas().Painter()->drawImage(0, 0, icon);
}
